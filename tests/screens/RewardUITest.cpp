// The reward popup on the real main scene: what each prize kind shows, the
// equip on confirm, the backdrop flag, bad values, the opening and closing,
// and a prize presented twice. Screenshots of every kind and of toasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/UIManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/HintRewardGame.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"

namespace {

using hintreward::HintRewardGame;
using hintreward::Json;
using P = RewardUI::Param;

class RewardPopup : public HintRewardGame {
protected:
    void SetUp() override {
        HintRewardGame::SetUp();
        popup = RewardUI::Instance();
        ASSERT_NE(popup, nullptr);
        levels = SceneMangment::Instance();
        ASSERT_NE(levels, nullptr);
    }
    // What the paying screens do: fill it, then show its object.
    void Open(const std::vector<P>& objs, std::function<void()> after = {}) {
        popup->Init(objs, std::move(after));
        GameManager::Instance()->Obj_RewardUI->SetActive(true);
        Do("frames 1");
    }
    Json Confirm() { return Do("tap /Canvas/RewardUI/root/btn_confim"); }
    bool Shown() const { return popup->gameObject()->activeSelf(); }
    static bool Listed() {
        const auto& v = UIManager::Instance().showingViews();
        return std::find(v.begin(), v.end(), "RewardUI (RewardUI)") != v.end();
    }
    // Which prize groups are shown, as "model", "pin", "coin" joined by "+".
    std::string Groups() const {
        std::string out;
        auto add = [&](const engine::Ref<engine::GameObject>& g, const char* name) {
            if (g->activeSelf()) out += (out.empty() ? "" : "+") + std::string(name);
        };
        add(popup->Obj_modelRoot, "model");
        add(popup->Obj_pinRoot, "pin");
        add(popup->Obj_coinRoot, "coin");
        return out;
    }
    float RootScale() const { return popup->root->localScale().x; }

    RewardUI* popup = nullptr;
    SceneMangment* levels = nullptr;
};

TEST_F(RewardPopup, EachKindShowsItsOwnGroupAndConfirmingClearsThem) {
    struct Case {
        std::vector<P> objs;
        const char* groups;
        int32_t kind;         // as kept after Init
        int32_t slot;         // where a skin shows and goes when confirmed
        const char* picture;  // the skin picture shown, "" for none
    };
    const std::vector<Case> cases = {
        {{3, 150}, "coin", 3, 3, ""},
        {{1, 1002u}, "model", 1, 1, "char_1002"},
        {{2, 2003u}, "pin", 2, 2, "pin_2003"},
        // Chest and prize-bar skins arrive as kind 2 whatever they are.
        {{2, 1008u}, "model", 2, 1, "char_1008"},
        {{7, 5}, "", 7, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        Open(c.objs);
        EXPECT_TRUE(Listed());
        EXPECT_EQ(Groups(), c.groups);
        EXPECT_EQ(popup->curSkinType, c.kind);
        EXPECT_EQ(popup->SkinKind(), c.slot);
        if (c.kind == 3) {
            EXPECT_EQ(popup->txt_coin->text(), "+150");
        }
        if (*c.picture) {
            engine::Image* img = c.slot == 1 ? popup->Img_model.Get() : popup->Img_pin.Get();
            EXPECT_NE(img->sprite().find(c.picture), std::string::npos) << img->sprite();
            if (c.slot == 1) {
                // A character picture takes its own size.
                auto size = engine::SpriteLibrary::ReadPictureSize(root_ / "assets/Image/Model" / (std::string(c.picture) + ".png"));
                ASSERT_TRUE(size.has_value());
                EXPECT_FLOAT_EQ(img->rectTransform()->size().x, size->x);
                EXPECT_FLOAT_EQ(img->rectTransform()->size().y, size->y);
            }
        }
        EXPECT_TRUE(Confirm()["reached"].get<bool>());
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(Listed());
        EXPECT_EQ(Groups(), "");
    }
}

TEST_F(RewardPopup, ConfirmingASkinEquipsItAndRunsTheFollowUpOnce) {
    PlayerData* data = PlayerData::Instance();
    const int coins = data->GetPlayerCoin();
    ASSERT_EQ(levels->PlayerSkinId(), 1001u);
    ASSERT_EQ(levels->PinSkinId(), 2001u);

    int followUps = 0;
    Open({1, 1002u}, [&] { ++followUps; });
    Confirm();
    EXPECT_EQ(levels->PlayerSkinId(), 1002u);
    EXPECT_EQ(levels->PinSkinId(), 2001u);
    EXPECT_EQ(followUps, 1);

    // A new Init without a follow-up runs nothing; coins equip nothing.
    Open({3, 150});
    Confirm();
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(levels->PlayerSkinId(), 1002u);
    EXPECT_EQ(levels->PinSkinId(), 2001u);

    Open({2, 2003u});
    Confirm();
    EXPECT_EQ(levels->PinSkinId(), 2003u);
    EXPECT_EQ(levels->PlayerSkinId(), 1002u);

    // A character skin won as kind 2 goes on the container, never on the balls.
    Open({2, 1008u, false});
    Confirm();
    EXPECT_EQ(levels->PlayerSkinId(), 1008u);
    EXPECT_EQ(levels->PinSkinId(), 2003u);

    // The popup only presents: the paying screen granted the prize.
    EXPECT_EQ(data->GetPlayerCoin(), coins);
    // Stored for the next run too.
    Do("frames 1");
    EXPECT_EQ(Do("pref get key_playerCurSkin")["value"], 1008);
    EXPECT_EQ(Do("pref get key_pinCurSkin")["value"], 2003);
}

// A follow-up that opens the next prize with a follow-up of its own keeps it.
TEST_F(RewardPopup, AFollowUpThatPreparesTheNextPrizeKeepsItsOwnFollowUp) {
    std::vector<std::string> calls;
    Open({3, 10}, [&] {
        calls.push_back("first");
        popup->Init({3, 20}, [&] { calls.push_back("second"); });
        GameManager::Instance()->Obj_RewardUI->SetActive(true);
    });
    Confirm();
    Do("frames 1");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(popup->txt_coin->text(), "+20");
    Confirm();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RewardPopup, ThirdValueFalseHidesTheBackdropUntilTheNextInit) {
    // Without the backdrop the body brings its own shade around it instead.
    engine::GameObject* shade = Find("/Canvas/RewardUI/root/Backing");
    ASSERT_NE(shade, nullptr);
    Open({3, 10, false});
    EXPECT_FALSE(popup->Obj_bg->activeSelf());
    EXPECT_TRUE(shade->activeSelf());
    EXPECT_FALSE(popup->showBg);
    Confirm();
    Do("wait 0.6");
    EXPECT_TRUE(popup->showBg);  // after the closing animation
    popup->Init({3, 10});
    EXPECT_TRUE(popup->Obj_bg->activeSelf());
    EXPECT_FALSE(shade->activeSelf());
    popup->Init({3, 10, true});
    EXPECT_TRUE(popup->Obj_bg->activeSelf());
}

TEST_F(RewardPopup, ValuesAreReadThroughTheirTextForm) {
    EXPECT_EQ(P(false).text, "False");
    EXPECT_EQ(P(true).text, "True");
    EXPECT_EQ(P(4294967295u).text, "4294967295");
    popup->Init({" 3 ", "+7", "TRUE"});
    EXPECT_EQ(popup->curSkinType, 3);
    EXPECT_EQ(popup->curSkinId, 7u);
    EXPECT_EQ(popup->txt_coin->text(), "+7");
    popup->Init({"-2147483648", "4294967295", "false"});
    EXPECT_EQ(popup->curSkinType, -2147483647 - 1);
    EXPECT_EQ(popup->curSkinId, 4294967295u);
    EXPECT_FALSE(popup->showBg);
}

TEST_F(RewardPopup, AValueThatDoesNotParseReachesTheCallerAndChangesNothing) {
    popup->Init({3, 42});
    struct Case {
        std::vector<P> objs;
        bool range;  // out_of_range rather than invalid_argument
    };
    const std::vector<Case> cases = {
        {{"abc", 1}, false}, {{"1.5", 1}, false},       {{3, ""}, false},
        {{3, 10, "maybe"}, false}, {{3, "-5"}, true},    {{3, "4294967296"}, true},
        {{"2147483648", 1}, true}, {{3}, true},          {{}, true},
    };
    for (const Case& c : cases) {
        std::string what = c.objs.empty() ? "(none)" : c.objs[0].text + (c.objs.size() > 1 ? "," + c.objs[1].text : "");
        if (c.range)
            EXPECT_THROW(popup->Init(c.objs), std::out_of_range) << what;
        else
            EXPECT_THROW(popup->Init(c.objs), std::invalid_argument) << what;
        EXPECT_EQ(popup->curSkinType, 3) << what;
        EXPECT_EQ(popup->curSkinId, 42u) << what;
        EXPECT_EQ(popup->txt_coin->text(), "+42") << what;
    }
}

TEST_F(RewardPopup, AnItemTheShopLacksIsShownWithoutAPicture) {
    engine::Log::ClearCaptured();
    Open({1, 99999u});
    EXPECT_EQ(Groups(), "model");
    EXPECT_EQ(popup->Img_model->sprite(), "");
    auto lines = engine::Log::TakeCaptured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("shop item 99999 not found") != std::string::npos; }));
}

TEST_F(RewardPopup, TheBodyGrowsFromHalfSizeOnTopAndAReopeningIsLeftAloneByTheClosing) {
    EXPECT_FLOAT_EQ(RootScale(), 0.5f);
    Open({3, 5});
    // Drawn over the screens that open it.
    const int at = popup->transform()->GetSiblingIndex();
    for (const char* screen : {"/Canvas/LvlCompletedMenu", "/Canvas/GachaUI"})
        if (engine::GameObject* g = Find(screen)) {
            EXPECT_GT(at, g->transform()->GetSiblingIndex()) << screen;
        }
    EXPECT_LT(RootScale(), 1.0f);
    Do("wait 0.55");
    EXPECT_FLOAT_EQ(RootScale(), 1.0f);
    // The container does not turn while the popup shows.
    EXPECT_GE(UIManager::Instance().ShowingViewCount(), 1);

    Confirm();
    Do("wait 0.2");  // closing half way
    EXPECT_LT(RootScale(), 1.0f);
    EXPECT_GT(RootScale(), 0.5f);
    Open({3, 6, false});
    // It grows steadily and the old closing leaves its state alone.
    float last = RootScale();
    for (int i = 0; i < 36; ++i) {
        Do("frames 1");
        EXPECT_GE(RootScale(), last) << "frame " << i;
        last = RootScale();
    }
    EXPECT_FLOAT_EQ(RootScale(), 1.0f);
    EXPECT_FALSE(popup->showBg);
    EXPECT_FALSE(popup->Obj_bg->activeSelf());
    Confirm();
    Do("wait 0.6");
    EXPECT_FLOAT_EQ(RootScale(), 0.5f);
}

// A popup without its backdrop over a screen with a title ribbon of its own
// (the skin offer after a bar prize) shows one title, not two stacked: the
// screen's ribbon is hidden while the popup shows, also when the screen opens
// after the popup, and comes back when it closes.
TEST_F(RewardPopup, AScreenUnderThePopupShowsNoSecondTitleRibbon) {
    engine::GameObject* offer = Find("/Canvas/SkinShopUI");
    engine::GameObject* offerRibbon = Find("/Canvas/SkinShopUI/Panel/Ribbon");
    engine::GameObject* ownRibbon = Find("/Canvas/RewardUI/root/Ribbon");
    ASSERT_TRUE(offer && offerRibbon && ownRibbon);
    offer->SetActive(true);
    Do("frames 1");
    ASSERT_TRUE(offerRibbon->activeInHierarchy());

    Open({2, 1008u, false});
    EXPECT_TRUE(ownRibbon->activeInHierarchy());
    EXPECT_FALSE(offerRibbon->activeSelf()) << "the screen's title is hidden under the popup";
    Confirm();
    EXPECT_TRUE(offerRibbon->activeSelf()) << "and back once the popup closes";

    offer->SetActive(false);
    Open({3, 50, false});
    offer->SetActive(true);
    Do("frames 1");
    EXPECT_FALSE(offerRibbon->activeSelf()) << "a screen opening under the popup loses its title too";
    Confirm();
    EXPECT_TRUE(offerRibbon->activeSelf());
    offer->SetActive(false);
}

// The same prize reaching the popup a second time (a second video completion)
// neither pays nor runs its follow-up again.
TEST_F(RewardPopup, APrizePresentedTwicePaysNothingAndFollowsUpOnce) {
    PlayerData* data = PlayerData::Instance();
    data->SetPlayerCoin(150);  // what the paying screen granted
    const int coins = data->GetPlayerCoin();
    int followUps = 0;
    Open({3, 150, false}, [&] { ++followUps; });
    Open({3, 150, false});  // the second completion, while the first still shows
    EXPECT_EQ(Groups(), "coin");
    Confirm();
    EXPECT_EQ(followUps, 1);
    // The button is gone with the popup; a late confirm changes nothing.
    EXPECT_FALSE(Do("tap /Canvas/RewardUI/root/btn_confim")["reached"].get<bool>());
    popup->ConfimOnClick();
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(data->GetPlayerCoin(), coins);
    EXPECT_EQ(levels->PlayerSkinId(), 1001u);
    EXPECT_EQ(levels->PinSkinId(), 2001u);
}

TEST_F(RewardPopup, Screenshots) {
    Do("wait 0.5");
    Open({3, 150});
    Do("wait 0.6");
    Shot("reward_coins.png");
    Confirm();

    Open({1, 1002u});
    Do("wait 0.6");
    Shot("reward_character_skin.png");
    Confirm();

    Open({2, 2003u});
    Do("wait 0.6");
    Shot("reward_pin_skin.png");
    Confirm();

    Open({2, 1008u, false});
    Do("wait 0.6");
    Shot("reward_box_skin_no_backdrop.png");
    Confirm();

    // Toasts: plain, and with an icon and a text after it, over the popup.
    Open({3, 80});
    Do("wait 0.6");
    HintUI::Instance()->ShowHint("广告还没准备好");
    Do("wait 0.3");
    Shot("hint_over_reward.png");
    Confirm();
    HintUI::Instance()->ShowHint("获得#hint_star#×2");
    Do("wait 0.3");
    Shot("hint_icon.png");
    Do("wait 1.85");  // flying away
    Shot("hint_ending.png");
}

}  // namespace
