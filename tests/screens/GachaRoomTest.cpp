// The chest room through the real game: what the player sees and can press
// while opening chests, the key videos, leaving, and what carries over.
#include "screens/GachaGame.h"

#include "config/ConfigManager.h"
#include "core/UIManager.h"
#include "engine/ui/RectTransform.h"
#include "level/SceneMangment.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"
#include "sdk/GameADManager.h"

namespace gacha {
namespace {

// Observers for the tests: each helper reads either what is shown, by hierarchy path, or the
// room's own fields and the draw's pool. A test can therefore set the player's view against the
// state behind it.
class GachaRoom : public GachaGame {
protected:
    // The buttons and the key row as the player sees them.
    struct Controls {
        bool video, giveUp, cont, keyRow;
        // Comparing all four flags at once means a test also fails when a button is shown that
        // should be hidden.
        bool operator==(const Controls&) const = default;
    };
    // Lets a failed EXPECT_EQ print the flags by name.
    friend std::ostream& operator<<(std::ostream& os, const Controls& c) {
        return os << "{video " << c.video << ", giveUp " << c.giveUp << ", continue " << c.cont << ", keyRow "
                  << c.keyRow << "}";
    }
    // The braces fill Controls by position, so the paths must stay in the order video, giveUp,
    // cont, keyRow.
    Controls Visible() {
        return {Shown(kPanel + "/btn_Ad"), Shown(kPanel + "/btn_giveUp"), Shown(kPanel + "/btn_continute"),
                Shown(kPanel + "/Obj_keyRoot")};
    }
    // Keys in hand and chests still closed: the key row shows and there is no button to leave by.
    static constexpr Controls kOpening{false, false, false, true};
    // No key left while chests are still closed: the video and give-up buttons take the place of
    // the key row.
    static constexpr Controls kOutOfKeys{true, true, false, false};
    // All nine open: only continue is left, even if keys remain.
    static constexpr Controls kAllOpen{false, false, true, false};

    // Counts lit marks, not keys held. The row has three places, so five keys still give 3.
    int KeyMarksOn() {
        int on = 0;
        for (const auto& key : Room()->list_keys) on += key->isOn() ? 1 : 0;
        return on;
    }
    // Takes 0 to 8 without a bounds check. The tests use the same i for ChestPath, so list_boxs
    // must keep the order of the Box objects.
    BoxItem* Chest(int i) { return Room()->list_boxs[static_cast<size_t>(i)].Get(); }
    // Both conditions are needed: a tapped chest already has its prize in data while its box still
    // shows, until the lid animation ends.
    bool ChestClosed(int i) { return Shown(ChestPath(i) + "/box") && !Chest(i)->data; }
    // Goes by the drawn prize, so a chest counts from the tap on, before its prize is visible.
    int OpenedChests() {
        int n = 0;
        for (const auto& chest : Room()->list_boxs) n += chest->data && chest->data->isGet ? 1 : 0;
        return n;
    }
    // Sums only drawn coin prizes, which is what the player's coins must have grown by. A won skin
    // is left out because it pays none.
    int RoomPrizeCoins() {
        int n = 0;
        for (const auto& prize : GachaLogic::Instance().gachaPool) n += prize->isGet && prize->isCoin ? prize->num : 0;
        return n;
    }
    bool RoomListed() {
        for (const auto& v : UIManager::Instance().showingViews())
            if (v.find("GachaUI") != std::string::npos) return true;
        return false;
    }
    int Analytics(const std::string& event) { return SdkCount("CustomEvent", {event}); }
    int KeyVideoRequests() { return SdkCount("loadAndShowRewardVideoAD", {"gacha"}); }
    int HomeInterstitials() { return SdkCount("loadAndShowInterstitialVideoAd", {"gachaHomeVideo"}); }
    // Reads the front hint only, and gives an empty string when there is no hint, item or text.
    std::string Toast() {
        HintUI* hints = HintUI::Instance();
        if (!hints || hints->_hintItems.empty()) return "";
        HintItem* item = hints->_hintItems.front().Get();
        return item && item->Txt_info ? item->Txt_info->text() : "";
    }
    // Opens every chest still closed, confirming the popup of a won skin.
    void OpenTheRest() {
        // Needs a key for each closed chest, since a tap without one opens nothing. The popup is
        // confirmed before the next tap so that it is not left over the room.
        for (int i = 0; i < 9; ++i)
            if (!Chest(i)->data) {
                TapChest(i);
                ConfirmPrizeIfShown();
            }
    }
};

TEST_F(GachaRoom, ThreeKeysOpenThreeChestsThenOnlyGiveUpAndTheVideoRemain) {
    EnterRoom(3);
    ASSERT_TRUE(Shown(kRoom));
    EXPECT_TRUE(RoomListed());
    EXPECT_FALSE(Shown("/Canvas/LvlCompletedMenu"));
    EXPECT_EQ(Visible(), kOpening);
    EXPECT_EQ(KeyMarksOn(), 3);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(ChestClosed(i)) << i;

    // Taken before the first tap, so the later difference is exactly what this visit paid.
    const int coins = Coins();
    TapChest(4);
    EXPECT_EQ(Keys(), 2);
    EXPECT_EQ(KeyMarksOn(), 2);
    // The opened chest shows its coins in place of the closed chest.
    EXPECT_FALSE(Shown(ChestPath(4) + "/box"));
    EXPECT_TRUE(Shown(ChestPath(4) + "/Obj_coinRoot"));
    EXPECT_EQ(Chest(4)->txt_coin->text(), std::to_string(Chest(4)->data->num));
    // Prize IDs count chests from 1 while the helpers count from 0, so chest 4 carries ID 5.
    EXPECT_EQ(Chest(4)->data->ID, 5u);
    // Tapping it again spends nothing.
    TapChest(4);
    EXPECT_EQ(Keys(), 2);

    TapChest(0);
    TapChest(8);
    EXPECT_EQ(Keys(), 0);
    EXPECT_EQ(OpenedChests(), 3);
    EXPECT_EQ(Coins() - coins, RoomPrizeCoins());
    EXPECT_EQ(Visible(), kOutOfKeys);
    // The event is counted once for the single time the video button came up, not once per chest
    // or key.
    EXPECT_EQ(Analytics("key_btnShow_gacha"), 1);

    // Without a key a closed chest stays closed.
    TapChest(1);
    EXPECT_TRUE(ChestClosed(1));
    EXPECT_EQ(Keys(), 0);
    EXPECT_EQ(OpenedChests(), 3);
}

TEST_F(GachaRoom, TwoKeyVideosOpenAllNineThenContinueLeadsToTheLevelCompleteScreen) {
    EnterRoom(3);
    const int coins = Coins();
    OpenChests(0, 3);
    ASSERT_EQ(Visible(), kOutOfKeys);

    // The video button shows only when the keys are spent, so this has to follow the third chest.
    // The video then takes the keys from 0 to 3.
    WatchKeyVideo();
    EXPECT_EQ(KeyVideoRequests(), 1);
    EXPECT_EQ(Analytics("key_btnOnClick_gacha"), 1);
    EXPECT_EQ(Keys(), 3);
    EXPECT_EQ(Visible(), kOpening);
    EXPECT_EQ(KeyMarksOn(), 3);
    OpenChests(3, 3);
    EXPECT_EQ(Visible(), kOutOfKeys);

    WatchKeyVideo();
    EXPECT_EQ(KeyVideoRequests(), 2);
    // The last three draw from the back group: the best prize is among them.
    const auto best = GachaLogic::Instance().gachaPool.back();
    // The popup count below relies on a skin as best prize, because a coin prize opens no popup.
    ASSERT_FALSE(best->isCoin);
    int popups = 0;
    for (int i = 6; i < 9; ++i) {
        TapChest(i);
        popups += ConfirmPrizeIfShown() ? 1 : 0;
    }
    // The pool holds one skin among these three prizes, so exactly one tap brings up the popup.
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(best->isGet);
    EXPECT_EQ(ConfigManager::Instance().ShopData->GetData(best->modelId)->Had, 1u);
    EXPECT_EQ(OpenedChests(), 9);
    EXPECT_EQ(Keys(), 0);
    EXPECT_EQ(Coins() - coins, RoomPrizeCoins());
    EXPECT_EQ(Visible(), kAllOpen);

    // The chest of the best prize shows its picture.
    for (int i = 0; i < 9; ++i)
        if (Chest(i)->data == best) {
            EXPECT_TRUE(Shown(ChestPath(i) + "/Img_model"));
            EXPECT_EQ(Chest(i)->Img_model->sprite(), "Image/Model/" + best->modelImg + ".png");
        }

    Do("tap " + kPanel + "/btn_continute");
    EXPECT_FALSE(Shown(kRoom));
    EXPECT_FALSE(RoomListed());
    EXPECT_TRUE(Shown("/Canvas/LvlCompletedMenu"));
    EXPECT_EQ(HomeInterstitials(), 1);
}

TEST_F(GachaRoom, MoreKeysThanThreeAreSpentBeforeAnyVideoAndWhatIsLeftStaysStored) {
    EnterRoom(5);
    EXPECT_EQ(KeyMarksOn(), 3);  // the row has three places
    // Four of the five keys are spent here. One is left, so the room must not offer the video yet.
    OpenChests(0, 4);
    EXPECT_EQ(Visible(), kOpening);
    TapChest(4);
    EXPECT_EQ(Visible(), kOutOfKeys);
    EXPECT_EQ(KeyVideoRequests(), 0);
    Do("tap " + kPanel + "/btn_giveUp");
    BackToPlay();

    // Eleven keys open all nine without a video; two stay for later.
    EnterRoom(11);
    for (int i = 0; i < 9; ++i) {
        TapChest(i);
        ConfirmPrizeIfShown();
    }
    EXPECT_EQ(OpenedChests(), 9);
    EXPECT_EQ(Keys(), 2);
    // Two keys are still held, yet the key row is hidden: with no closed chest left, the all-open
    // state wins over the key count.
    EXPECT_EQ(Visible(), kAllOpen);
    Do("tap " + kPanel + "/btn_continute");
    EXPECT_FALSE(Shown(kRoom));
    EXPECT_EQ(Keys(), 2);
}

// Leaving plays the room's interstitial when the remote switch asks for it,
// unless the key video was refused during the visit.
TEST_F(GachaRoom, LeavingPlaysTheHomeInterstitialUnlessTheKeyVideoWasRefused) {
    struct Row {
        const char* video;  // the simulator's readiness
        // Whether the player presses the key video button before giving up.
        bool askVideo;
        bool remoteSwitch;
        int interstitials;
    };
    // Rows three and four differ only in the press: with no video ready, pressing drops the
    // interstitial and not pressing keeps it. Row four also shows that a refusal does not carry
    // over into the next visit.
    const Row rows[] = {
        {"ready", false, true, 1},
        {"ready", true, true, 1},
        {"not-ready", true, true, 0},
        {"not-ready", false, true, 1},
        {"ready", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.video) + (row.askVideo ? ", video asked" : "") +
                     (row.remoteSwitch ? ", switch on" : ", switch off"));
        Do(std::string("sdk video ") + row.video);
        Do(std::string("sdk config needPlayGachaHomeVideo ") + (row.remoteSwitch ? "true" : "false"));
        EnterRoom(3);
        OpenChests(0, 3);
        // All rows run in one game and the call count keeps growing, so each row measures its own
        // difference.
        const int before = HomeInterstitials();
        if (row.askVideo) {
            WatchKeyVideo();
            // The give-up button is hidden while keys are held. The three paid keys must be spent
            // before the tap below can leave the room.
            if (Keys() > 0) OpenChests(3, 3);  // the video paid out
        }
        Do("tap " + kPanel + "/btn_giveUp");
        EXPECT_FALSE(Shown(kRoom));
        EXPECT_TRUE(Shown("/Canvas/LvlCompletedMenu"));
        EXPECT_EQ(HomeInterstitials() - before, row.interstitials);
        BackToPlay();
    }
}

TEST_F(GachaRoom, WithoutAVideoTheKeyButtonShowsTheToastAndAddsNoKeys) {
    Do("sdk video not-ready");
    EnterRoom(3);
    OpenChests(0, 3);
    ASSERT_EQ(Visible(), kOutOfKeys);
    Do("tap " + kPanel + "/btn_Ad");
    EXPECT_EQ(Toast(), "广告还没准备好");
    // The flag is set by the press itself, although no video was requested.
    EXPECT_TRUE(Room()->showedGachaAD);
    EXPECT_EQ(KeyVideoRequests(), 0);
    // As long as WatchKeyVideo waits, so keys paid late would still be caught.
    Do("wait 7");
    EXPECT_EQ(Keys(), 0);
    EXPECT_EQ(Visible(), kOutOfKeys);
}

TEST_F(GachaRoom, KeyVideoPressesCloserThanHalfASecondCountOnceAndAFailedVideoPaysNothing) {
    EnterRoom(3);
    OpenChests(0, 3);
    // Set before the press, so that the video this press starts is the one that fails.
    Do("sdk video fail");
    Do("tap " + kPanel + "/btn_Ad");
    // The second press falls 0.2 s after the first, inside the half second, and must add neither a
    // request nor an analytics event.
    Do("wait 0.2");
    Do("tap " + kPanel + "/btn_Ad");
    EXPECT_EQ(KeyVideoRequests(), 1);
    EXPECT_EQ(Analytics("key_btnOnClick_gacha"), 1);
    Do("wait 7");
    EXPECT_EQ(Keys(), 0);
    EXPECT_EQ(Visible(), kOutOfKeys);

    // A completion for another screen's video pays nothing here either.
    GameADManager::instance()->ShowAwardVideoCallBack("result");
    EXPECT_EQ(Keys(), 0);

    Do("sdk video complete");
    WatchKeyVideo();
    // The failed video and this one. The 7 s wait has put this press well past the half second.
    EXPECT_EQ(KeyVideoRequests(), 2);
    EXPECT_EQ(Keys(), 3);
}

TEST_F(GachaRoom, TheBestPrizeAtTheTopIsKeptAcrossVisitsUntilItIsDrawn) {
    EnterRoom(3);
    const auto best = GachaLogic::Instance().gachaPool.back();
    ASSERT_FALSE(best->isCoin);
    EXPECT_TRUE(Shown(kPanel + "/Best/Img_bestModel"));
    EXPECT_FALSE(Shown(kPanel + "/Best/Obj_bestCoin"));
    const std::string picture = "Image/Model/" + best->modelImg + ".png";
    EXPECT_EQ(Room()->Img_bestModel->sprite(), picture);
    // At the picture's own size.
    EXPECT_EQ(Room()->Img_bestModel->rectTransform()->sizeDelta(), (engine::Vector2{256, 256}));
    OpenChests(0, 3);
    Do("tap " + kPanel + "/btn_giveUp");
    BackToPlay();

    // The next visit: new coin prizes, closed chests, the same best prize.
    EnterRoom(3);
    // Compares the shared pointer, so it must be the very prize object kept from the first visit,
    // not a new one for the same skin.
    EXPECT_EQ(GachaLogic::Instance().gachaPool.back(), best);
    EXPECT_EQ(Room()->Img_bestModel->sprite(), picture);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(ChestClosed(i)) << i;
    EXPECT_EQ(Visible(), kOpening);
}

TEST_F(GachaRoom, WithEveryBoxSkinOwnedTheTopShowsTheCoinPrize) {
    // Must come before EnterRoom, because the room picks its best prize when it opens.
    for (const auto& skin : ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box)))
        skin->Had = 1;
    EnterRoom(3);
    EXPECT_FALSE(Shown(kPanel + "/Best/Img_bestModel"));
    EXPECT_TRUE(Shown(kPanel + "/Best/Obj_bestCoin"));
    EXPECT_EQ(Room()->txt_coinNum->text(), "500");
}

// A room entered after a visit in which all nine were opened starts closed,
// with the keys shown and no way out but opening chests.
TEST_F(GachaRoom, AfterAllNineWereOpenedTheNextVisitStartsClosed) {
    // One key per chest, so all nine open without a video.
    EnterRoom(9);
    OpenTheRest();
    ASSERT_EQ(Visible(), kAllOpen);
    Do("tap " + kPanel + "/btn_continute");
    BackToPlay();

    EnterRoom(3);
    EXPECT_EQ(Visible(), kOpening);
    EXPECT_EQ(KeyMarksOn(), 3);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(ChestClosed(i)) << i;
        // Checked apart from the visible parts, since the animator keeps its own open flag, which
        // has to be cleared between visits.
        EXPECT_FALSE(Chest(i)->box->GetBool(BoxItemAnimator::kOpen)) << i;
        EXPECT_FALSE(Shown(ChestPath(i) + "/Img_model")) << i;
        EXPECT_FALSE(Shown(ChestPath(i) + "/Obj_coinRoot")) << i;
    }
    // Opening a chest turns its button off. A key spent here shows that the button takes presses
    // again.
    TapChest(2);
    EXPECT_EQ(Keys(), 2);
}

TEST_F(GachaRoom, AChestOpensBehindItsAnimatorAndShowsThePrizeWhenTheLidIsOff) {
    EnterRoom(3);
    BoxItemAnimator* animator = Chest(3)->box.Get();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->GetBool(BoxItemAnimator::kOpen));
    // A plain tap instead of TapChest, whose 0.5 s wait would already run past the 0.45 s opening.
    Do("tap " + ChestPath(3));
    EXPECT_TRUE(animator->GetBool(BoxItemAnimator::kOpen));
    EXPECT_TRUE(animator->isOpening());
    // Drawn at the tap, shown 0.45 s later.
    ASSERT_NE(Chest(3)->data, nullptr);
    EXPECT_TRUE(Chest(3)->data->isGet);
    // With the button off during the animation, a second tap cannot spend another key on this
    // chest.
    EXPECT_FALSE(Chest(3)->btn_box->interactable());
    EXPECT_TRUE(Shown(ChestPath(3) + "/box"));
    EXPECT_FALSE(Shown(ChestPath(3) + "/Obj_coinRoot"));
    // 0.3 s is still short of 0.45 s; the further 0.2 s makes 0.5 s and passes it.
    Do("wait 0.3");
    EXPECT_TRUE(Shown(ChestPath(3) + "/box"));
    Do("wait 0.2");
    EXPECT_FALSE(Shown(ChestPath(3) + "/box"));
    EXPECT_TRUE(Shown(ChestPath(3) + "/Obj_coinRoot"));
}

TEST_F(GachaRoom, AMissingSkinPictureLeavesTheImageEmpty) {
    EnterRoom(3);
    engine::Image* image = Room()->Img_bestModel.Get();
    BoxItem::ShowSkinPicture(image, "no_such_skin");
    EXPECT_EQ(image->sprite(), "");
    // The image is made clear as well as emptied. The same image is reused below, so a real
    // picture has to bring the alpha back to 1.
    EXPECT_EQ(image->color().a, 0.0f);
    BoxItem::ShowSkinPicture(image, GachaLogic::Instance().gachaPool.back()->modelImg);
    EXPECT_EQ(image->color().a, 1.0f);
}

// What the player sees: the room closed, a chest opening, out of keys, and
// all nine open.
TEST_F(GachaRoom, Screenshots) {
    EnterRoom(3);
    Shot("gacha_closed.png");
    TapChest(0);
    // A plain tap and a 0.2 s wait catch the chest halfway through its 0.45 s opening.
    Do("tap " + ChestPath(4));
    Do("wait 0.2");
    Shot("gacha_opening.png");
    Do("wait 0.4");
    TapChest(8);
    Shot("gacha_out_of_keys.png");
    WatchKeyVideo();
    // Chests 1 to 3 join 0, 4 and 8, which uses up the six front prizes. The best prize must then
    // be in 5, 6 or 7.
    OpenChests(1, 3);
    WatchKeyVideo();
    for (int i : {5, 6, 7}) {
        TapChest(i);
        if (Shown(kRewardPopup)) Shot("gacha_best_prize.png");
        // Confirmed only after the shot, and before the next chest is tapped.
        ConfirmPrizeIfShown();
    }
    Do("wait 1");
    Shot("gacha_all_open.png");
}

}  // namespace
}  // namespace gacha
