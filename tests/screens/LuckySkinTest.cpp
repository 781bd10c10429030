// The lucky gift and free skin screen through the real game: what each mode
// shows and pays, the give-up countdown with its interstitials, and what one
// visit leaves for the next.
#include "screens/SkinShopGame.h"

#include "config/BoxData.h"
#include "engine/core/Time.h"

namespace offers {
namespace {

class LuckySkin : public OfferGame {
protected:
    LuckySkinUI* Screen() { return LuckySkinUI::Instance(); }
    struct Frames {
        bool model, pin, coin, box;
        bool operator==(const Frames&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Frames& f) {
        return os << "{model " << f.model << ", pin " << f.pin << ", coin " << f.coin << ", box " << f.box << "}";
    }
    Frames Visible() {
        return {Shown(kLuckyPanel + "/Obj_modelRoot"), Shown(kLuckyPanel + "/Obj_pinRoot"),
                Shown(kLuckyPanel + "/Obj_coinRoot"), Shown(kLuckyPanel + "/Obj_boxRoot")};
    }
    std::string Title() { return Screen()->txt_title->text(); }
    // The give-up button once its delay has passed.
    void WaitForGiveUp() { Do("wait 3.1"); }
    // A give-up press, then the interstitial it asked for plays out.
    void GiveUp() {
        Tap(kLuckyPanel + "/btn_giveUp");
        Do("wait 3.5");
    }
    // Plays a lucky gift to its prize; returns the popup's kind (0 when none showed).
    int OpenGift() {
        OpenLucky(LuckyType::ShowBox);
        WatchVideo(kLuckyPanel + "/btn_confim");
        Do("wait 3");  // the opening
        if (!Shown(kPopup)) return 0;
        return Popup()->curSkinType;
    }
};

// A free skin shows in the frame of its type and reaches the popup as that
// kind; the video's completion owns it, and confirming equips it.
TEST_F(LuckySkin, FreeSkinShowsItsFrameAndPaysTheSkinAsItsKind) {
    struct Row {
        uint32_t only;  // the one unowned box skin
        Frames frames;
        int kind;
    };
    const Row rows[] = {
        {1010, {true, false, false, false}, RewardUI::kKindModel},
        {2011, {false, true, false, false}, RewardUI::kKindPin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.only);
        Item(row.only)->Had = 0;
        OwnAllBut(BuyType::Box, {row.only});
        const int coins = Coins();
        OpenLucky(LuckyType::HideBox);
        EXPECT_TRUE(Listed("LuckySkinUI"));
        EXPECT_EQ(Title(), "惊喜皮肤");
        EXPECT_EQ(Visible(), row.frames);
        engine::Image* picture = row.kind == RewardUI::kKindPin ? Screen()->img_pin.Get() : Screen()->img_model.Get();
        EXPECT_EQ(picture->sprite(), "Image/Model/" + Item(row.only)->Icon + ".png");
        EXPECT_FALSE(Owned(row.only)) << "nothing is owned before the video";

        WatchVideo(kLuckyPanel + "/btn_confim");
        EXPECT_EQ(VideoRequests("freeSkin"), &row == rows ? 1 : 2);
        EXPECT_TRUE(Owned(row.only));
        EXPECT_EQ(Coins(), coins);
        EXPECT_FALSE(Shown(kLucky));
        EXPECT_FALSE(Listed("LuckySkinUI"));
        ASSERT_TRUE(Shown(kPopup));
        EXPECT_EQ(Popup()->curSkinType, row.kind);
        EXPECT_EQ(Popup()->curSkinId, row.only);
        EXPECT_TRUE(Popup()->showBg);
        EXPECT_FALSE(LevelReplaced()) << "the next level waits for the popup";

        ConfirmPopup();
        EXPECT_TRUE(LevelReplaced());
        SceneMangment* levels = SceneMangment::Instance();
        EXPECT_EQ(row.kind == RewardUI::kKindPin ? levels->PinSkinId() : levels->PlayerSkinId(), row.only);
        NewLevelSeen();
    }
    EXPECT_EQ(Analytics("key_btnShow_freeSkin"), 2);
    EXPECT_EQ(Analytics("key_btnOnClick_freeSkin"), 2);
}

// While the paid-for gift opens, neither button shows (a give-up then would
// throw the prize away), even when the give-up's delay ends during the
// reveal; at the next visit both are back.
TEST_F(LuckySkin, LuckyGiftButtonsStepAsideDuringTheRevealAndReturnAtTheNextVisit) {
    OpenLucky(LuckyType::ShowBox);
    WaitForGiveUp();
    ASSERT_TRUE(Shown(kLuckyPanel + "/btn_confim"));
    ASSERT_TRUE(Shown(kLuckyPanel + "/btn_giveUp"));
    Tap(kLuckyPanel + "/btn_confim");
    Do("wait 6.5");
    ASSERT_TRUE(Shown(kLuckyPanel + "/Obj_effect")) << "the reveal is running";
    EXPECT_FALSE(Reachable(kLuckyPanel + "/btn_giveUp"));
    EXPECT_FALSE(Reachable(kLuckyPanel + "/btn_confim"));
    Do("wait 3");
    ASSERT_TRUE(Shown(kPopup)) << "the reveal was not cut short";
    ConfirmPopup();

    OpenLucky(LuckyType::ShowBox);
    EXPECT_TRUE(Shown(kLuckyPanel + "/btn_confim"));
    EXPECT_FALSE(Shown(kLuckyPanel + "/btn_giveUp")) << "its delay starts over";
    WaitForGiveUp();
    EXPECT_TRUE(Reachable(kLuckyPanel + "/btn_giveUp"));
    Do("wait 3.5");  // the interstitial that press asked for

    // A video finished at once: the give-up's delay ends inside the reveal.
    Do("sdk config videoSeconds 0.2");
    OpenLucky(LuckyType::ShowBox);
    Tap(kLuckyPanel + "/btn_confim");
    Do("wait 0.5");
    ASSERT_TRUE(Shown(kLuckyPanel + "/Obj_effect"));
    Do("wait 2.6");  // 3.5 s since the screen opened
    ASSERT_TRUE(Shown(kLuckyPanel + "/Obj_effect"));
    EXPECT_FALSE(Shown(kLuckyPanel + "/btn_giveUp"));
}

// The closed gift opens on either prize kind; with every box skin owned it
// always opens on coins, which are paid and shown as kind 3.
TEST_F(LuckySkin, LuckyGiftOpensOnSkinsOrCoinsAndOnlyCoinsOnceEveryBoxSkinIsOwned) {
    OpenLucky(LuckyType::ShowBox);
    EXPECT_EQ(Title(), "幸运礼包");
    EXPECT_EQ(Visible(), (Frames{false, false, false, true}));
    Tap(kLuckyPanel + "/btn_confim");
    Do("wait 6.2");  // the video has ended: the box gives way to the opening effect
    EXPECT_FALSE(Shown(kLuckyPanel + "/Obj_boxRoot"));
    EXPECT_TRUE(Shown(kLuckyPanel + "/Obj_effect"));
    EXPECT_FALSE(Shown(kPopup)) << "the prize comes after the opening";
    Do("wait 3");
    EXPECT_FALSE(Shown(kLuckyPanel + "/Obj_effect"));
    ASSERT_TRUE(Shown(kPopup));
    ConfirmPopup();
    EXPECT_TRUE(LevelReplaced());

    // Even odds: a dozen gifts show both kinds.
    std::set<int> kinds;
    for (int i = 0; i < 12; ++i) {
        const int coins = Coins();
        const size_t unowned = ConfigManager::Instance().GetShopDataByType(5, true).size();
        const int kind = OpenGift();
        ASSERT_NE(kind, 0);
        if (kind == RewardUI::kKindCoin) {
            EXPECT_EQ(Coins() - coins, static_cast<int>(Popup()->curSkinId));
            EXPECT_EQ(ConfigManager::Instance().GetShopDataByType(5, true).size(), unowned);
        } else {
            EXPECT_EQ(Coins(), coins);
            EXPECT_TRUE(Owned(Popup()->curSkinId));
            EXPECT_EQ(Item(Popup()->curSkinId)->BuyType, 5u);
            EXPECT_EQ(ConfigManager::Instance().GetShopDataByType(5, true).size(), unowned - 1);
        }
        kinds.insert(kind == RewardUI::kKindCoin ? 3 : 1);
        ConfirmPopup();
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 3}));

    OwnAllBut(BuyType::Box, {});
    std::set<int32_t> tableAmounts;
    for (const auto& b : ConfigManager::Instance().GetBoxDataByType(3)) tableAmounts.insert(b->Num);
    for (int i = 0; i < 4; ++i) {
        const int coins = Coins();
        ASSERT_EQ(OpenGift(), RewardUI::kKindCoin);
        const int paid = Coins() - coins;
        EXPECT_TRUE(tableAmounts.count(paid)) << paid;
        EXPECT_EQ(Screen()->txt_coin->text(), std::to_string(paid));
        EXPECT_EQ(static_cast<int>(Popup()->curSkinId), paid);
        ConfirmPopup();
    }
}

// Each visit pays its own prize only: a skin drawn on one visit is never paid
// again by a later visit that drew coins, nor coins by a later skin visit.
TEST_F(LuckySkin, EachVisitPaysOnlyItsOwnPrize) {
    OwnAllBut(BuyType::Box, {1008});
    int coins = Coins();
    OpenLucky(LuckyType::HideBox);
    WatchVideo(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(Popup()->curSkinId, 1008u);
    EXPECT_EQ(Coins(), coins);
    ConfirmPopup();

    // No box skin left: the gift can only hold coins.
    ASSERT_EQ(OpenGift(), RewardUI::kKindCoin);
    const int paid = Coins() - coins;
    EXPECT_GT(paid, 0);
    EXPECT_EQ(static_cast<int>(Popup()->curSkinId), paid);
    ConfirmPopup();

    // A skin becomes available again; the free skin after coins pays the skin alone.
    Item(2008)->Had = 0;
    coins = Coins();
    OpenLucky(LuckyType::HideBox);
    EXPECT_EQ(Visible(), (Frames{false, true, false, false}));
    WatchVideo(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Popup()->curSkinType, RewardUI::kKindPin);
    EXPECT_EQ(Popup()->curSkinId, 2008u);
    EXPECT_TRUE(Owned(2008));
    ConfirmPopup();
}

// Give-up shows 3.5 s after opening; each press asks for the mode's
// interstitial, and the press that uses up "freeSkinHomeTimes" closes the
// screen and starts the next level. Counts of 0 or below close at the first press.
TEST_F(LuckySkin, GiveUpCountsDownTheRemoteNumberOfPressesEachAskingForAnInterstitial) {
    struct Row {
        int homeTimes;
        LuckyType mode;
        int presses;
    };
    const Row rows[] = {
        {1, LuckyType::ShowBox, 1},
        {3, LuckyType::HideBox, 3},
        {3, LuckyType::ShowBox, 3},
        {0, LuckyType::HideBox, 1},
        {-2, LuckyType::ShowBox, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "freeSkinHomeTimes " << row.homeTimes << ", mode "
                                        << static_cast<int>(row.mode));
        const std::string reason = row.mode == LuckyType::ShowBox ? "luckyGiftGiveUpVideo" : "freeSkinHomeVideo";
        const int before = Interstitials(reason);
        const int coins = Coins();
        const size_t unowned = ConfigManager::Instance().GetShopDataByType(5, true).size();
        Do("sdk config freeSkinHomeTimes " + std::to_string(row.homeTimes));
        OpenLucky(row.mode);
        EXPECT_FALSE(Shown(kLuckyPanel + "/btn_giveUp")) << "not before 3.5 s";
        Do("wait 2.8");
        EXPECT_FALSE(Shown(kLuckyPanel + "/btn_giveUp"));
        Do("wait 0.2");
        EXPECT_TRUE(Shown(kLuckyPanel + "/btn_giveUp"));
        for (int press = 1; press < row.presses; ++press) {
            GiveUp();
            EXPECT_EQ(Interstitials(reason), before + press);
            EXPECT_TRUE(Shown(kLucky));
            EXPECT_FALSE(LevelReplaced());
        }
        GiveUp();
        EXPECT_EQ(Interstitials(reason), before + row.presses);
        EXPECT_FALSE(Shown(kLucky));
        EXPECT_FALSE(Listed("LuckySkinUI"));
        EXPECT_FALSE(Shown(kPopup)) << "giving up pays nothing";
        EXPECT_EQ(Coins(), coins);
        EXPECT_EQ(ConfigManager::Instance().GetShopDataByType(5, true).size(), unowned);
        EXPECT_TRUE(LevelReplaced());
        EXPECT_TRUE(Shown("/Canvas/Top"));
        NewLevelSeen();
    }
}

// An interrupted countdown starts over: the count is read at every showing.
TEST_F(LuckySkin, TheGiveUpCountStartsOverAtTheNextVisit) {
    Do("sdk config freeSkinHomeTimes 3");
    OpenLucky(LuckyType::HideBox);
    WaitForGiveUp();
    GiveUp();
    GiveUp();
    EXPECT_EQ(Screen()->homeTimes, 1);
    WatchVideo(kLuckyPanel + "/btn_confim");  // left by claiming the skin
    ConfirmPopup();
    NewLevelSeen();

    OpenLucky(LuckyType::HideBox);
    EXPECT_EQ(Screen()->homeTimes, 3);
    WaitForGiveUp();
    GiveUp();
    GiveUp();
    EXPECT_TRUE(Shown(kLucky));
    GiveUp();
    EXPECT_FALSE(Shown(kLucky));
    EXPECT_TRUE(LevelReplaced());
}

// Claim presses closer than 0.5 s count once; without a ready video the
// player is told and nothing is paid; a failed video pays nothing.
TEST_F(LuckySkin, ClaimWithoutAFinishedVideoPaysNothing) {
    OpenLucky(LuckyType::HideBox);
    const uint32_t prize = Screen()->tempShopData->ID;
    Do("sdk video not-ready");
    Screen()->ConfrimOnClick();
    Screen()->ConfrimOnClick();
    EXPECT_EQ(Analytics("key_btnOnClick_freeSkin"), 1);
    EXPECT_EQ(Toast(), "广告还没准备好");
    Do("wait 0.6");
    Tap(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(Analytics("key_btnOnClick_freeSkin"), 2);
    EXPECT_EQ(VideoRequests("freeSkin"), 0);

    Do("sdk video ready");
    Do("sdk video fail");
    Do("wait 0.6");
    Tap(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(VideoRequests("freeSkin"), 1);
    Do("wait 7");
    EXPECT_TRUE(Shown(kLucky));
    EXPECT_FALSE(Shown(kPopup));
    EXPECT_FALSE(Owned(prize));

    Do("sdk config includeAD false");
    Do("wait 0.6");
    Tap(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(VideoRequests("freeSkin"), 1);
    EXPECT_FALSE(Owned(prize));
}

// With every box skin owned, a free skin visit offers coins rather than an
// empty frame, and pays them after the video.
TEST_F(LuckySkin, FreeSkinWithNoBoxSkinLeftOffersCoins) {
    OwnAllBut(BuyType::Box, {});
    const int coins = Coins();
    OpenLucky(LuckyType::HideBox);
    EXPECT_EQ(Visible(), (Frames{false, false, true, false}));
    const int offered = std::stoi(Screen()->txt_coin->text());
    EXPECT_GT(offered, 0);
    WatchVideo(kLuckyPanel + "/btn_confim");
    EXPECT_EQ(Coins() - coins, offered);
    EXPECT_EQ(Popup()->curSkinType, RewardUI::kKindCoin);
    ConfirmPopup();
    EXPECT_TRUE(LevelReplaced());
}

TEST_F(LuckySkin, Screenshots) {
    OwnAllBut(BuyType::Box, {1009});
    OpenLucky(LuckyType::HideBox);
    WaitForGiveUp();
    Shot("lucky_free_skin_character.png");
    WatchVideo(kLuckyPanel + "/btn_confim");
    Shot("lucky_free_skin_popup.png");
    ConfirmPopup();

    Item(2010)->Had = 0;
    OpenLucky(LuckyType::HideBox);
    Shot("lucky_free_skin_pin.png");
    EXPECT_FALSE(Reachable(kLuckyPanel + "/btn_giveUp")) << "not there yet";
    WaitForGiveUp();
    GiveUp();
    GiveUp();

    OpenLucky(LuckyType::ShowBox);
    WaitForGiveUp();
    Shot("lucky_gift_closed.png");
    Tap(kLuckyPanel + "/btn_confim");
    Do("wait 6.5");
    Shot("lucky_gift_opening.png");
    Do("wait 3");
    Shot("lucky_gift_prize_popup.png");
    ConfirmPopup();

    Item(2010)->Had = 1;
    OpenLucky(LuckyType::HideBox);
    Shot("lucky_free_skin_coins.png");
}

}  // namespace
}  // namespace offers
