/*
 * Tests three UI pieces: the manager's list of shown views, a horizontal pager over a scroll view,
 * and a button with a cool-down. The pager and button fixtures each build a small canvas in an
 * engine of their own, and the tests move time on by running frames by hand. Pager drags call the
 * pager's handlers directly, while button taps go in through the pointer input and reach the
 * button by way of the event system. UIManager, Screen, Input and Scheduler are shared by the
 * whole process, so the fixtures set the screen size again and the manager test counts from a
 * baseline.
 */
#include <gtest/gtest.h>

#include "app/GameRegistry.h"
#include "core/PageView_Horizontal.h"
#include "core/Scheduler.h"
#include "core/UIButton.h"
#include "core/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

// The manager is one shared instance, so the counts are taken relative to what was showing at the
// start. Showing one name twice adds a single entry, and one close is enough to remove it.
TEST(UIManager, ShowingListHasNoDuplicates) {
    UIManager& m = UIManager::Instance();
    const int base = m.ShowingViewCount();
    m.ShowGameUI("Shop (ShopUI)");
    m.ShowGameUI("Shop (ShopUI)");
    EXPECT_EQ(m.ShowingViewCount(), base + 1);
    m.CloseUI("Shop (ShopUI)");
    EXPECT_EQ(m.ShowingViewCount(), base);

    // Closing the older of two views must leave the newer one listed, and closing a name that was
    // not shown changes nothing: two shown, one real close, base + 1 left.
    m.ShowGameUI("A (X)");
    m.ShowGameUI("B (Y)");
    m.CloseUI("A (X)");
    m.CloseUI("never shown");
    EXPECT_EQ(m.ShowingViewCount(), base + 1);
    m.CloseUI("B (Y)");
    EXPECT_EQ(m.ShowingViewCount(), base);
}

// A 600×400 scroll view whose content holds `pages` page objects.
class PagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        Screen::SetSize(720, 1280);
        GameObject* canvasObj = scene.CreateInactiveGameObject("Canvas");
        canvasObj->ReplaceTransform<RectTransform>();
        canvasObj->AddComponent<Canvas>();
        canvasObj->SetActive(true);

        GameObject* view = scene.CreateGameObject("View", canvasObj);
        viewRect = view->ReplaceTransform<RectTransform>();
        viewRect->SetSizeDelta({600, 400});
        GameObject* contentObj = scene.CreateGameObject("Content", view);
        content = contentObj->ReplaceTransform<RectTransform>();
        // Anchors and pivot at x = 0 pin the content's left edge to the view, so when the pager
        // widens the content it grows to the right and page 0 stays at normalised position 0.
        content->SetAnchors({0, 0.5f}, {0, 0.5f});
        content->SetPivot({0, 0.5f});
        content->SetSizeDelta({600, 400});
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        // Without inertia, and with clamped movement, the scroll view adds no glide or overshoot
        // of its own, so the movement seen after a drag comes from the pager.
        scroll->inertia = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        pager = view->AddComponent<PageView_Horizontal>();
    }
    void AddPages(int n, bool active = true) {
        for (int i = 0; i < n; ++i) {
            GameObject* p = scene.CreateGameObject("Page", content->gameObject());
            p->ReplaceTransform<RectTransform>();
            p->SetActive(active);
        }
    }
    // A drag from the current page that ends at normalised position `to`.
    void Drag(float to) {
        // The handlers get an empty event: what counts is the scroll position at the begin call
        // and at the end call, so the position has to be changed between the two.
        PointerEventData e;
        pager->OnBeginDrag(e);
        scroll->SetHorizontalNormalizedPosition(to);
        pager->OnEndDrag(e);
    }

    // Members are initialised in the order they are declared, so the engine must stay above the
    // scene reference taken from it.
    Engine engine{true};
    Scene& scene = engine.scene();
    RectTransform* viewRect = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    PageView_Horizontal* pager = nullptr;
};

TEST_F(PagerTest, PagePositionsAndReset) {
    AddPages(3);
    AddPages(1, false);  // inactive children are not pages
    pager->InitStart(content);
    // Page i of n sits at i / (n - 1), here 0, 1/2 and 1 for three active pages. The content
    // becomes 3 × 600 = 1800 wide, so the inactive fourth child adds neither a position nor width.
    EXPECT_EQ(pager->posList, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_FLOAT_EQ(content->size().x, 1800);
    EXPECT_EQ(pager->GetMaxIdx(), 2);

    // Activating a page does not update the positions by itself. A plain second InitStart keeps
    // the three old ones, and only the call with true measures again, giving steps of 1/3 for four
    // pages.
    content->GetChild(3)->gameObject()->SetActive(true);
    pager->InitStart(content);  // no reset asked: unchanged
    EXPECT_EQ(pager->posList.size(), 3u);
    pager->InitStart(content, true);
    ASSERT_EQ(pager->posList.size(), 4u);
    EXPECT_FLOAT_EQ(pager->posList[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(pager->posList[2], 2.0f / 3);
    EXPECT_FLOAT_EQ(pager->posList[3], 1.0f);
}

// With one page, i / (n - 1) would divide zero by zero, so this case has to give a plain 0.
TEST_F(PagerTest, SinglePageSitsAtZero) {
    AddPages(1);
    pager->InitStart(content);
    EXPECT_EQ(pager->posList, std::vector<float>{0});
}

// One drag: it starts on startPage and is let go at endPos, a normalised position from 0 to 1.
struct DragCase {
    const char* name;
    int pages;
    int startPage;
    float endPos;
    float sensitivity;
    int expectedPage;
};
// GoogleTest picks this up to show a case by its name in failure messages instead of as raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class PagerDrag : public PagerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PagerDrag, SnapsToNearestPageAtMostOneAway) {
    const DragCase& c = GetParam();
    AddPages(c.pages);
    pager->InitStart(content);
    pager->sensitivity = c.sensitivity;
    pager->SetPageTo(c.startPage, true);
    // The jump to the start page is finished by a frame, so the drag begins from a pager at rest.
    engine.RunFrames(1);
    Drag(c.endPos);
    // The target page is known as soon as the drag ends, while the content is still on its way.
    // Half a second is ample for the quarter-second move, after which the position must match the
    // page.
    EXPECT_EQ(pager->GetCurPageIndex(), c.expectedPage);
    EXPECT_TRUE(pager->IsMoving());
    engine.RunFor(0.5f);
    EXPECT_FALSE(pager->IsMoving());
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), pager->posList[c.expectedPage], 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagerDrag,
                         ::testing::Values(DragCase{"FastDragLimitedToOnePage", 3, 0, 0.95f, 0, 1},
                                           DragCase{"TieGoesToLowerPage", 3, 0, 0.25f, 0, 0},
                                           DragCase{"ShortDragStays", 4, 1, 0.4f, 0, 1},
                                           DragCase{"BackwardsOnePage", 4, 3, 0.1f, 0, 2},
                                           DragCase{"SensitivityProjectsForward", 5, 0, 0.1f, 2, 1}),
                         [](const ::testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

TEST_F(PagerTest, SetPageToWithAndWithoutDelay) {
    AddPages(3);
    pager->InitStart(content);
    int ended = -1, changed = -1;
    pager->OnMoveEnd = [&](int i) { ended = i; };
    pager->OnPageChanged = [&](int i) { changed = i; };

    // OnPageChanged fires inside the call, while OnMoveEnd is seen only after a frame has run,
    // even for an immediate jump.
    pager->SetPageTo(2, true);
    EXPECT_EQ(changed, 2);
    engine.RunFrames(1);
    EXPECT_EQ(ended, 2);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1.0f);

    ended = -1;
    // The move takes 1/4 = 0.25 s, so it is unfinished after 0.2 s and done after 0.26 s.
    pager->SetPageTo(0);
    engine.RunFor(0.2f);
    EXPECT_EQ(ended, -1) << "with smooting 4 the move lasts a quarter second";
    engine.RunFor(0.06f);
    EXPECT_EQ(ended, 0);

    changed = -1;
    // Three pages allow 0 to 2; 7 and -1 lie outside on either side and must not raise the
    // callback.
    pager->SetPageTo(7);
    pager->SetPageTo(-1);
    EXPECT_EQ(changed, -1) << "out-of-range pages are ignored";
}

// A button at the canvas centre, clicked through the event system.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        Screen::SetSize(720, 1280);
        events = engine.AddSystem(std::make_unique<EventSystem>());
        GameObject* canvasObj = scene.CreateInactiveGameObject("Canvas");
        canvasObj->ReplaceTransform<RectTransform>();
        canvasObj->AddComponent<Canvas>();
        canvasObj->SetActive(true);
        GameObject* b = scene.CreateInactiveGameObject("Btn", canvasObj);
        b->ReplaceTransform<RectTransform>()->SetSizeDelta({200, 100});
        b->AddComponent<Image>();
        button = b->AddComponent<UIButton>();
        b->SetActive(true);
        button->SetCDTimer(1.5f);
        button->onClick.AddListener([this] { ++clicks; });
        // Runs one frame so that the new button is started before a test taps it.
        engine.RunFrames(1);
    }
    // Taps the middle of the 720 × 1280 screen, where the button lies. Press and release get a
    // frame each, so the event system sees the pointer go down and then up. The scheduler is not
    // advanced here.
    void Tap() {
        Input::PointerPress({360, 640});
        engine.RunFrame(Time::kFixedDeltaTime);
        Input::PointerRelease({360, 640});
        engine.RunFrame(Time::kFixedDeltaTime);
    }
    // The scheduler only advances in physics steps driven by the game; do it here.
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += Time::kFixedDeltaTime) {
            engine.RunFrame(Time::kFixedDeltaTime);
            Scheduler::Instance().Update();
        }
    }

    Engine engine{true};
    Scene& scene = engine.scene();
    EventSystem* events = nullptr;
    UIButton* button = nullptr;
    int clicks = 0;
};

// The first tap starts the 1.5 s cool-down, so taps at 0 s and 1.0 s are ignored and the one at
// about 1.6 s counts. This also shows that an ignored tap does not restart the wait, which would
// then last until 2.5 s.
TEST_F(ButtonTest, CoolDownIgnoresClicksForItsDuration) {
    Tap();
    EXPECT_EQ(clicks, 1);
    Tap();
    Wait(1.0f);
    Tap();
    EXPECT_EQ(clicks, 1) << "still cooling down";
    Wait(0.6f);
    Tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, CoolDownSetToZeroIsDetached) {
    // Replaces the 1.5 s set by the fixture; with no wait between them, both taps must count.
    button->SetCDTimer(0);
    Tap();
    Tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, HoverPressAndSound) {
    std::vector<std::string> seen;
    button->onPress = [&](bool v) { seen.push_back(v ? "press" : "release"); };
    button->SetBtnSound("");  // an empty name keeps the old one
    EXPECT_EQ(button->btnSound(), "Jump_UI");
    EXPECT_TRUE(button->hasSoundListener());
    button->SetBtnNeedSound(false);
    EXPECT_FALSE(button->hasSoundListener());
    // Drops the fixture's cool-down, so the tap is tested for its press and release calls alone.
    button->SetCDTimer(0);
    Tap();
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "release"}));
}

}  // namespace
