// Toast hints on the real main scene: parsing, the two-second life, a newer
// toast sending the current one away, and the reuse of toast objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "core/HintData.h"
#include "core/HintUI.h"
#include "screens/HintRewardGame.h"

namespace {

using hintreward::HintRewardGame;

// The text is cut at its first and last separator, and only when these are two different ones. In
// "a#x#y#b" they sit at indexes 1, 3 and 5, so the cuts at 1 and 5 give "a", "x#y" and "b".
TEST(HintData, SplitsMainTextIconAndTextAfterOnTheFirstAndLastSeparator) {
    struct Case {
        const char* text;
        const char* info;
        const char* icon;
        const char* info2;
    };
    const Case cases[] = {
        {"广告还没准备好", "广告还没准备好", "", ""},
        {"", "", "", ""},
        {"五折#优惠", "五折#优惠", "", ""},  // one "#" stays in the text
        {"获得#coin#×2", "获得", "coin", "×2"},
        {"获得#coin#", "获得", "coin", ""},
        {"#coin#", "", "coin", ""},
        {"a#x#y#b", "a", "x#y", "b"},  // inner separators belong to the icon name
        {"##", "", "", ""},
    };
    for (const Case& c : cases) {
        HintData d(c.text);
        EXPECT_EQ(d.info, c.info) << c.text;
        EXPECT_EQ(d.iconName, c.icon) << c.text;
        EXPECT_EQ(d.info2, c.info2) << c.text;
    }
}

// Drives toasts through HintUI and reads its lists directly. An object is in _hintItems while it
// counts as shown and in _recoveryItems once it rests and may be taken again.
class HintToast : public HintRewardGame {
protected:
    // The base set-up runs first so that the scene is up before the instance is asked for. A fatal
    // failure here keeps the test body from running with a null pointer.
    void SetUp() override {
        HintRewardGame::SetUp();
        hints = HintUI::Instance();
        ASSERT_NE(hints, nullptr);
    }
    // The front entry is the new toast because a replaced one leaves the list within ShowHint. The
    // raw pointer stays usable after the toast ends, since its object is kept for reuse.
    HintItem* Show(const std::string& text) {
        hints->ShowHint(text);
        return hints->_hintItems.empty() ? nullptr : hints->_hintItems.front().Get();
    }
    // Compares object identity, not text. A duplicate entry also gives true, so the test about
    // returning once counts the entries itself.
    bool Queued(const HintItem* item) const {
        return std::count_if(hints->_recoveryItems.begin(), hints->_recoveryItems.end(),
                             [item](const auto& r) { return r.Get() == item; }) > 0;
    }
    static float Y(const HintItem* item) { return item->transform()->localPosition().y; }

    HintUI* hints = nullptr;
};

TEST_F(HintToast, FadesInStaysTwoSecondsThenFliesUpAndItsObjectIsReused) {
    HintItem* item = Show("广告还没准备好");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(hints->copiedCount(), 1);
    EXPECT_TRUE(item->gameObject()->activeInHierarchy());
    EXPECT_EQ(item->Txt_info->text(), "广告还没准备好");
    // Read before a frame has run: the toast already stands at its resting height, but the fade
    // has not begun.
    EXPECT_FLOAT_EQ(Y(item), 210.0f);
    EXPECT_FLOAT_EQ(item->Img_BG->color().a, 0.0f);
    EXPECT_FALSE(item->Img_ItemIcon->gameObject()->activeSelf());

    Do("wait 0.15");
    EXPECT_FLOAT_EQ(item->Img_BG->color().a, 1.0f);
    EXPECT_FLOAT_EQ(item->Txt_info->color().a, 1.0f);

    Do("wait 1.75");  // 1.9 s after it was shown
    EXPECT_TRUE(item->isUsed);
    EXPECT_FALSE(item->isEnd);
    EXPECT_FLOAT_EQ(Y(item), 210.0f);

    Do("wait 0.25");  // past 2 s: ending, still counted as shown until it is back
    EXPECT_TRUE(item->isEnd);
    EXPECT_FALSE(item->isUsed);
    EXPECT_GT(Y(item), 210.0f);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    // An object still in flight must stay out of the queue, or the next toast could take it in
    // mid-air.
    EXPECT_FALSE(Queued(item));

    // 2.5 s in total, so the flight is over: it rose 200 units, from 210 to 410, and faded out on
    // the way.
    Do("wait 0.35");
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_TRUE(hints->_hintItems.empty());
    EXPECT_TRUE(Queued(item));
    EXPECT_NEAR(Y(item), 410.0f, 0.01f);
    EXPECT_FLOAT_EQ(item->Img_BG->color().a, 0.0f);

    // Reuse has to undo the flight: the height goes back from 410 to 210, the object is active
    // again, and it leaves the queue so that no other toast can take it.
    HintItem* again = Show("第二条");
    EXPECT_EQ(again, item);
    EXPECT_EQ(hints->copiedCount(), 1);
    EXPECT_TRUE(again->gameObject()->activeInHierarchy());
    EXPECT_FLOAT_EQ(Y(again), 210.0f);
    EXPECT_EQ(again->Txt_info->text(), "第二条");
    EXPECT_TRUE(hints->_recoveryItems.empty());
}

TEST_F(HintToast, ANewToastSendsTheCurrentOneAwayAtOnceAndReusesItWhenItIsBack) {
    HintItem* first = Show("第一条");
    Do("wait 0.5");
    // The first toast is still on screen and the queue is empty, so a second object has to be
    // copied.
    HintItem* second = Show("第二条");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(hints->copiedCount(), 2);
    EXPECT_TRUE(first->isEnd);
    EXPECT_FALSE(first->isUsed);
    ASSERT_EQ(hints->_hintItems.size(), 1u);
    EXPECT_EQ(hints->_hintItems.front().Get(), second);
    EXPECT_FLOAT_EQ(Y(second), 210.0f);

    Do("wait 0.15");  // half way through the first one's flight
    EXPECT_TRUE(first->gameObject()->activeSelf());
    // The bounds keep 20 units clear of both ends of the path from 210 to 410, so the test asks
    // for real movement without fixing the exact curve.
    EXPECT_GT(Y(first), 230.0f);
    EXPECT_LT(Y(first), 390.0f);
    EXPECT_LT(first->Txt_info->color().a, 1.0f);
    EXPECT_FLOAT_EQ(Y(second), 210.0f);

    Do("wait 0.2");
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_TRUE(Queued(first));

    // The next toast takes the resting object and draws it over the others.
    HintItem* third = Show("第三条");
    EXPECT_EQ(third, first);
    EXPECT_EQ(hints->copiedCount(), 2);
    EXPECT_TRUE(second->isEnd);
    engine::Transform* content = hints->Gobj_Content->transform();
    // Later siblings are drawn on top, so a reused object has to move to the last index,
    // childCount - 1.
    EXPECT_EQ(third->transform()->GetSiblingIndex(), static_cast<int>(content->childCount()) - 1);
    EXPECT_EQ(third->Txt_info->text(), "第三条");
}

// A toast that has begun to end by itself and is then sent away by a newer
// one must come back once: twice in the queue, one object would serve two
// toasts at the same time.
TEST_F(HintToast, AToastReplacedWhileEndingByItselfReturnsToTheQueueOnce) {
    HintItem* first = Show("第一条");
    // 2.1 s is past the two-second life but before the flight ends, so both causes of ending meet
    // on one object.
    Do("wait 2.1");
    ASSERT_TRUE(first->isEnd);
    HintItem* second = Show("第二条");
    // Long enough for either ending to finish, so a second return to the queue would have happened
    // by now.
    Do("wait 0.5");
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_EQ(std::count_if(hints->_recoveryItems.begin(), hints->_recoveryItems.end(),
                            [first](const auto& r) { return r.Get() == first; }),
              1);

    // No time passes between these two calls. The third toast takes the only resting object while
    // the second starts to leave, so the fourth finds the queue empty and needs a third copy. With
    // a duplicate entry, the fourth would get the third's object.
    HintItem* third = Show("第三条");
    HintItem* fourth = Show("第四条");
    EXPECT_EQ(third, first);
    EXPECT_NE(fourth, third);
    EXPECT_NE(fourth, second);  // still flying away
    EXPECT_TRUE(third->isEnd);
    EXPECT_EQ(fourth->Txt_info->text(), "第四条");
    EXPECT_EQ(hints->copiedCount(), 3);
}

TEST_F(HintToast, TheIconRowAndTheMainTextAreCentredTogether) {
    struct Case {
        const char* text;
        bool icon;
        // Null in the rows without an icon, which leave the loop before it is read.
        const char* info2;
    };
    const Case cases[] = {
        {"拿到#hint_star#×2", true, "×2"},
        {"拿到#hint_star#", true, ""},
        {"没有图标", false, nullptr},
        {"单个#号", false, nullptr},
    };
    for (const Case& c : cases) {
        HintItem* item = Show(c.text);
        ASSERT_NE(item, nullptr) << c.text;
        engine::Image* icon = item->Img_ItemIcon.Get();
        EXPECT_EQ(icon->gameObject()->activeSelf(), c.icon) << c.text;
        float x = item->Txt_info->transform()->localPosition().x;
        if (!c.icon) {
            EXPECT_EQ(item->Txt_info->text(), c.text);
            EXPECT_FLOAT_EQ(x, 0.0f) << c.text;
            continue;
        }
        EXPECT_EQ(item->Txt_info->text(), "拿到");
        // The icon takes the picture's own size.
        EXPECT_FLOAT_EQ(icon->rectTransform()->size().x, 64.0f) << c.text;
        EXPECT_FLOAT_EQ(icon->rectTransform()->size().y, 48.0f) << c.text;
        EXPECT_EQ(item->Txt_info2->text(), c.info2) << c.text;
        // Starts at the width of the hint_star picture. With no text after it the row is 64 wide
        // and the main text sits at x = -32; a following text of width w moves it to -(64 + w) /
        // 2.
        float row = 64.0f;
        // An empty second text adds nothing to the row, whatever width its rectangle has.
        if (*c.info2) {
            row += item->Txt_info2->rectTransform()->size().x;
            EXPECT_GT(item->Txt_info2->rectTransform()->size().x, 0.0f);
        }
        EXPECT_FLOAT_EQ(x, -row / 2) << c.text;
    }
}

TEST_F(HintToast, AMissingIconIsShownWithoutAPictureAndLogged) {
    // Drops lines logged earlier, so the match below can only come from this toast.
    engine::Log::ClearCaptured();
    HintItem* item = Show("缺图#no_such_icon#后");
    ASSERT_NE(item, nullptr);
    // The icon object stays active with an empty sprite name, and the text after it is still set:
    // a missing picture does not stop the toast.
    EXPECT_TRUE(item->Img_ItemIcon->gameObject()->activeSelf());
    EXPECT_EQ(item->Img_ItemIcon->sprite(), "");
    EXPECT_EQ(item->Txt_info2->text(), "后");
    auto lines = engine::Log::TakeCaptured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("sprite/no_such_icon asset == null pls check the path") != std::string::npos;
    }));
}

}  // namespace
