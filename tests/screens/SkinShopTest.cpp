// The skin offer screen through the real game: the three offers drawn at
// each showing, buying with coins and by video, too few coins, giving up.
#include "screens/SkinShopGame.h"

#include "config/CommonFunction.h"

namespace offers {
namespace {

// Drives the skin offer screen inside the running game and checks both what the player sees and
// what the game records. Each test opens the screen, reads the three offers' data, acts by tap,
// video or wait, and then checks coins, ownership, the screen list, the popup and the level
// change. The offers are drawn at random on each showing, so tests either narrow the choice with
// OwnAllBut or read the drawn skin before acting on it. A purchase runs from the tap to the popup,
// and the level is replaced only once the popup is confirmed.
const std::string kLeft = kSkinShopPanel + "/leftChild/btn_buy";
const std::string kMid = kSkinShopPanel + "/midChild/btn_buy";
const std::string kRight = kSkinShopPanel + "/rightChild/btn_buy";

class SkinShop : public OfferGame {
protected:
    SkinShopUI* Screen() { return SkinShopUI::Instance(); }
    SkinShopChildItem* Left() { return Screen()->leftChild.Get(); }
    SkinShopChildItem* Mid() { return Screen()->midChild.Get(); }
    SkinShopChildItem* Right() { return Screen()->rightChild.Get(); }
    // Shown and put away without a purchase, as an interrupted visit would be.
    void ShowAndHide() {
        OpenSkinShop();
        Find(kSkinShop)->SetActive(false);
    }
    // Counts the listeners on the ad manager's completion event. Tests compare it before and after
    // showings, since a second subscription could make one video pay twice.
    size_t VideoSubscribers() { return GameADManager::instance()->eventAwardVideoCallBack.Count(); }
};

TEST_F(SkinShop, OffersTwoDifferentCoinSkinsAtTheirPricesAndABoxSkinForAVideo) {
    // Twelve visits because every showing draws again; the rules must hold for whatever is drawn,
    // and the two coin offers must differ each time.
    for (int visit = 0; visit < 12; ++visit) {
        SCOPED_TRACE(visit);
        OpenSkinShop();
        EXPECT_TRUE(Listed("SkinShopUI"));
        // Stops the test here if an offer is empty, because the lines below dereference all three.
        ASSERT_TRUE(Left()->data && Mid()->data && Right()->data);
        EXPECT_NE(Left()->data->ID, Right()->data->ID);
        for (SkinShopChildItem* offer : {Left(), Right()}) {
            EXPECT_EQ(offer->data->BuyType, 1u);
            EXPECT_EQ(offer->data->Had, 0u);
            EXPECT_FALSE(offer->isAdGet);
            EXPECT_EQ(offer->txt_price->text(), std::to_string(offer->data->Price));
            EXPECT_EQ(offer->Img_model->sprite(), "Image/Model/" + offer->data->Icon + ".png");
        }
        EXPECT_EQ(Mid()->data->BuyType, 5u);
        EXPECT_EQ(Mid()->data->Had, 0u);
        EXPECT_TRUE(Mid()->isAdGet);
        EXPECT_EQ(Mid()->txt_price->text(), CommonFunction::GetConstString(6, EAppLanguage::Chinese));
        EXPECT_EQ(Mid()->Img_model->sprite(), "Image/Model/" + Mid()->data->Icon + ".png");
        Find(kSkinShop)->SetActive(false);
        EXPECT_FALSE(Listed("SkinShopUI"));
        // Hiding the screen puts the remembered draw index back to -1, so the next showing starts
        // without an index to avoid.
        EXPECT_EQ(Screen()->randomIndex, -1);
    }
    EXPECT_EQ(Analytics("key_btnShow_skinShop"), 12);
}

TEST_F(SkinShop, ExactlyTwoUnownedCoinSkinsAreBothOfferedInEitherOrder) {
    OwnAllBut(BuyType::Coin, {1003, 2004});
    std::set<std::pair<uint32_t, uint32_t>> orders;
    for (int visit = 0; visit < 12; ++visit) {
        OpenSkinShop();
        // The set keeps each left and right pair once, so twelve visits shrink to the distinct
        // orders seen. With two skins left, only two orders are possible and both must turn up.
        orders.insert({Left()->data->ID, Right()->data->ID});
        Find(kSkinShop)->SetActive(false);
    }
    EXPECT_EQ(orders, (std::set<std::pair<uint32_t, uint32_t>>{{1003, 2004}, {2004, 1003}}));
}

// The middle draw avoids the right offer's index only when its list has
// another: a single box skin is offered even when its index is that one.
TEST_F(SkinShop, ALoneBoxSkinIsOfferedWhateverIndexTheRightOfferTook) {
    // With two coin skins and one box skin unowned, the right offer can take index 0 or 1 while
    // the lone box skin has only index 0. The clash arises when the right offer is 1002.
    OwnAllBut(BuyType::Coin, {1002, 2002});
    OwnAllBut(BuyType::Box, {2009});
    int rightAtZero = 0;
    for (int visit = 0; visit < 10; ++visit) {
        OpenSkinShop();
        // Counts the visits on which the clash really occurred; without at least one, the loop
        // would pass without testing it.
        rightAtZero += Right()->data->ID == 1002 ? 1 : 0;
        EXPECT_EQ(Mid()->data->ID, 2009u);
        Find(kSkinShop)->SetActive(false);
    }
    EXPECT_GT(rightAtZero, 0) << "the case at issue was drawn";
    // Sets up the clash directly instead of waiting for the draw: index 0 is marked as taken, yet
    // the one-entry box list must still yield 2009 and leave the index at 0.
    Screen()->randomIndex = 0;
    EXPECT_EQ(Screen()->RandomSkin(BuyType::Box)->ID, 2009u);
    EXPECT_EQ(Screen()->randomIndex, 0);
}

// A coin offer bought with exactly its price leaves 0 coins and shows the
// skin as its kind; confirming the popup equips it and starts one next level.
TEST_F(SkinShop, BuyingACoinOfferWithExactlyItsPriceLeavesNoCoins) {
    struct Row {
        uint32_t first, second;  // the two unowned coin skins
    };
    for (const Row& row : {Row{1004, 1005}, Row{2003, 2005}}) {
        SCOPED_TRACE(row.first);
        // The first pass leaves 2003 and 2005 owned, so the second pass must make its own pair
        // unowned again before narrowing the list to it.
        Item(row.first)->Had = Item(row.second)->Had = 0;
        OwnAllBut(BuyType::Coin, {row.first, row.second});
        OpenSkinShop();
        ASSERT_TRUE(Left()->data && Right()->data);
        // Taken before the tap, so the later checks refer to the skin that was on offer, whichever
        // of the two was drawn on the left.
        const auto bought = Left()->data;
        SetCoins(static_cast<int>(bought->Price));
        Tap(kLeft);
        EXPECT_EQ(Coins(), 0);
        EXPECT_TRUE(Owned(bought->ID));
        EXPECT_FALSE(Owned(Right()->data->ID));
        EXPECT_FALSE(Shown(kSkinShop));
        EXPECT_FALSE(Listed("SkinShopUI"));
        EXPECT_FALSE(SceneMangment::Instance()->needPlayDefaultVideo);
        ASSERT_TRUE(Shown(kPopup));
        EXPECT_EQ(Popup()->curSkinType, static_cast<int>(bought->Type));
        EXPECT_EQ(Popup()->curSkinId, bought->ID);
        // Buying alone must not move the game on; the level changes only after the popup is
        // confirmed.
        EXPECT_FALSE(LevelReplaced());

        ConfirmPopup();
        EXPECT_TRUE(LevelReplaced());
        SceneMangment* levels = SceneMangment::Instance();
        // A skin of type 2 is equipped as the pin skin and any other type as the player skin, so
        // the check reads the slot that matches the bought skin.
        EXPECT_EQ(bought->Type == 2 ? levels->PinSkinId() : levels->PlayerSkinId(), bought->ID);
        // Clears the noted level change, so a second one during the next second would show up.
        NewLevelSeen();
        Do("wait 1");
        EXPECT_FALSE(LevelReplaced()) << "one purchase, one next level";
    }
}

TEST_F(SkinShop, ACoinOfferAboveTheBalanceOpensTheCoinBoxAndChargesNothing) {
    OpenSkinShop();
    const auto wanted = Right()->data;
    // One coin short is the closest failing balance: for a price of 300 the player holds 299 and
    // must still hold 299 after the tap.
    SetCoins(static_cast<int>(wanted->Price) - 1);
    Tap(kRight);
    EXPECT_EQ(Coins(), static_cast<int>(wanted->Price) - 1);
    EXPECT_FALSE(Owned(wanted->ID));
    EXPECT_EQ(Toast(), CommonFunction::GetConstString(14, EAppLanguage::Chinese));
    EXPECT_TRUE(Shown(kSkinShop));
    EXPECT_TRUE(Shown(kCoinBox));
    EXPECT_TRUE(Listed("SkinShopUI"));
    EXPECT_TRUE(Listed("HintMessageBoxUI"));
    EXPECT_FALSE(Shown(kPopup));
    // The box lies over the offers: they cannot be pressed through it.
    Do("wait 0.6");
    EXPECT_FALSE(Reachable(kLeft));
    EXPECT_FALSE(LevelReplaced());
}

// The video offer attaches its completion handler once for the run, so one
// video pays once however often the screen was shown.
TEST_F(SkinShop, TheVideoOfferSubscribesOnceAndOneVideoPaysOnce) {
    // The first showing attaches the handler, so the baseline count is taken only after it; the
    // five showings that follow must not raise it.
    ShowAndHide();
    const size_t subscribers = VideoSubscribers();
    EXPECT_FALSE(Mid()->awakeSet);
    for (int i = 0; i < 5; ++i) ShowAndHide();
    EXPECT_EQ(VideoSubscribers(), subscribers);

    OpenSkinShop();
    const auto free = Mid()->data;
    const int coins = Coins();
    WatchVideo(kMid);
    EXPECT_EQ(VideoRequests("skinShop"), 1);
    EXPECT_EQ(Analytics("key_btnOnClick_skinShop"), 1);
    EXPECT_TRUE(Owned(free->ID));
    // The video is the whole price, so the balance stays as it was.
    EXPECT_EQ(Coins(), coins);
    EXPECT_FALSE(Shown(kSkinShop));
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(Popup()->curSkinId, free->ID);
    EXPECT_EQ(Popup()->curSkinType, static_cast<int>(free->Type));
    ConfirmPopup();
    EXPECT_TRUE(LevelReplaced());
    NewLevelSeen();
    Do("wait 1");
    EXPECT_FALSE(LevelReplaced());
    EXPECT_EQ(VideoSubscribers(), subscribers);
}

TEST_F(SkinShop, TheVideoOfferWithoutAReadyVideoTellsThePlayerAndPaysNothing) {
    OpenSkinShop();
    const auto free = Mid()->data;
    Do("sdk video not-ready");
    // Calls the handler directly, twice in a row with no game time between, so the second call
    // falls inside the 0.5 s guard. One analytics event shows that only the first was handled.
    Mid()->BtnEvent_Buy();
    Mid()->BtnEvent_Buy();  // within 0.5 s: ignored
    EXPECT_EQ(Analytics("key_btnOnClick_skinShop"), 1);
    EXPECT_EQ(Toast(), "广告还没准备好");
    Do("sdk video ready");
    Do("sdk video fail");
    // Lets the 0.5 s guard run out; otherwise the next press would be ignored too and the failing
    // video would never be requested.
    Do("wait 0.6");
    WatchVideo(kMid);
    // Only the later press reached the SDK. The press made while no video was ready sent no
    // request, although it was counted as a click.
    EXPECT_EQ(VideoRequests("skinShop"), 1);
    EXPECT_FALSE(Owned(free->ID));
    EXPECT_TRUE(Shown(kSkinShop));
    EXPECT_FALSE(Shown(kPopup));
}

TEST_F(SkinShop, GiveUpShowsAfterTheScaleInAndDelayThenLeadsToTheNextLevel) {
    const int coins = Coins();
    OpenSkinShop();
    // Brackets the moment the button appears: still hidden at 2.8 s after opening, visible at 3.0
    // s.
    Do("wait 2.8");
    EXPECT_FALSE(Shown(kSkinShopPanel + "/btn_giveUp"));
    Do("wait 0.2");
    ASSERT_TRUE(Shown(kSkinShopPanel + "/btn_giveUp"));
    Tap(kSkinShopPanel + "/btn_giveUp");
    EXPECT_EQ(Interstitials("skinShopGiveUpVideo"), 1);
    EXPECT_FALSE(Shown(kSkinShop));
    EXPECT_FALSE(Listed("SkinShopUI"));
    EXPECT_FALSE(Shown(kPopup));
    EXPECT_EQ(Coins(), coins);
    EXPECT_TRUE(LevelReplaced());
    Do("wait 3.5");
    // The next showing starts with the button hidden again.
    OpenSkinShop();
    EXPECT_FALSE(Shown(kSkinShopPanel + "/btn_giveUp"));
}

TEST_F(SkinShop, Screenshots) {
    // The pictures need one offer dearer than the 350 coins and one within them, so the choice is
    // narrowed to this pair. Which side each lands on is still random.
    OwnAllBut(BuyType::Coin, {2002, 1005});
    SetCoins(350);
    OpenSkinShop();
    // Just past the 3.0 s by which the give-up button is up, so it is in the picture.
    Do("wait 3.1");
    Shot("skin_offer.png");
    // If the left offer costs more than the balance it is the dear one, otherwise the right is
    // taken to be. The other one is then affordable and is bought for the last picture.
    SkinShopChildItem* dear = static_cast<int>(Left()->data->Price) > Coins() ? Left() : Right();
    Tap(dear == Left() ? kLeft : kRight);
    Do("wait 0.3");
    Shot("skin_offer_too_few_coins.png");
    Do("wait 3.5");
    Shot("coin_box_give_up_shown.png");
    Tap(kCoinBoxPanel + "/btn_giveUp");
    Do("wait 0.6");
    SkinShopChildItem* cheap = dear == Left() ? Right() : Left();
    Tap(cheap == Left() ? kLeft : kRight);
    Do("wait 0.6");
    Shot("skin_offer_bought_popup.png");
}

}  // namespace
}  // namespace offers
