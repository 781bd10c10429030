// The coin offer box over the skin offer screen: paid by video, or at once
// when no video can be played; the amount fixed for the run; give-up.
#include "screens/SkinShopGame.h"

#include "screens/HintMessageBoxUI.h"

namespace offers {
namespace {

const std::string kGetCoin = kCoinBoxPanel + "/btn_GetCoin";
const std::string kGiveUp = kCoinBoxPanel + "/btn_giveUp";

class CoinBox : public OfferGame {
protected:
    HintMessageBoxUI* Box() { return Find(kCoinBox)->GetComponent<HintMessageBoxUI>(); }
    std::string Offered() { return Box()->txt_coin->text(); }
    // The skin offer screen with two 300-coin offers, and the box opened by
    // tapping the left one with `coins` held.
    void OpenFromOffer(int coins) {
        OwnAllBut(BuyType::Coin, {1002, 2002});
        OpenSkinShop();
        SetCoins(coins);
        Tap(kSkinShopPanel + "/leftChild/btn_buy");
        ASSERT_TRUE(Shown(kCoinBox));
        Do("wait 0.6");
    }
};

// With ads excluded the coins come at once; the skin offer screen stays, and
// the coins now buy the offer that was too dear.
TEST_F(CoinBox, WithAdsOffGetCoinPaysAtOnceAndTheOfferCanThenBeBought) {
    OpenFromOffer(0);
    EXPECT_EQ(Offered(), "+300");
    Do("sdk config includeAD false");
    Tap(kGetCoin);
    EXPECT_EQ(VideoRequests("skinShop_freecoin"), 0);
    EXPECT_EQ(Coins(), 300);
    EXPECT_FALSE(Shown(kCoinBox));
    EXPECT_FALSE(Listed("HintMessageBoxUI"));
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(Popup()->curSkinType, RewardUI::kKindCoin);
    EXPECT_EQ(Popup()->curSkinId, 300u);
    EXPECT_TRUE(Popup()->showBg);
    EXPECT_EQ(Popup()->txt_coin->text(), "+300");
    ConfirmPopup();
    EXPECT_TRUE(Shown(kSkinShop));
    EXPECT_FALSE(LevelReplaced());

    const auto wanted = SkinShopUI::Instance()->leftChild->data;
    Tap(kSkinShopPanel + "/leftChild/btn_buy");
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Owned(wanted->ID));
    ConfirmPopup();
    EXPECT_TRUE(LevelReplaced());
}

TEST_F(CoinBox, TheVideoPaysOnlyWhenItFinishes) {
    OpenFromOffer(10);
    Do("sdk video fail");
    WatchVideo(kGetCoin);
    EXPECT_EQ(VideoRequests("skinShop_freecoin"), 1);
    EXPECT_EQ(Coins(), 10);
    EXPECT_TRUE(Shown(kCoinBox));
    EXPECT_FALSE(Shown(kPopup));

    Do("sdk video complete");
    WatchVideo(kGetCoin);
    EXPECT_EQ(VideoRequests("skinShop_freecoin"), 2);
    EXPECT_EQ(Coins(), 310);
    EXPECT_FALSE(Shown(kCoinBox));
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(Popup()->curSkinId, 300u);
    EXPECT_TRUE(Shown(kSkinShop));
}

// The amount is read when the box is first shown and kept for the run; an
// amount below 0 offers nothing rather than taking coins.
TEST_F(CoinBox, TheAmountIsReadOnceAndNeverNegative) {
    struct Row {
        const char* config;
        const char* shown;
        int paid;
    };
    const Row rows[] = {{"0", "+0", 0}, {"-50", "+0", 0}, {"120", "+120", 120}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config);
        Restart();
        Do(std::string("sdk config skinShopCoinNum ") + row.config);
        Do("sdk config includeAD false");
        OpenFromOffer(5);
        EXPECT_EQ(Offered(), row.shown);
        Tap(kGetCoin);
        EXPECT_EQ(Coins(), 5 + row.paid);
        ASSERT_TRUE(Shown(kPopup));
        EXPECT_EQ(Popup()->curSkinId, static_cast<uint32_t>(row.paid));
        ConfirmPopup();

        // A new value waits for the next run.
        Do("sdk config skinShopCoinNum 999");
        SetCoins(5);
        Tap(kSkinShopPanel + "/leftChild/btn_buy");
        Do("wait 0.6");
        EXPECT_EQ(Offered(), row.shown);
        Tap(kGetCoin);
        EXPECT_EQ(Coins(), 5 + row.paid);
        ConfirmPopup();
    }
}

TEST_F(CoinBox, GiveUpComesAfterTheDelayPaysNothingAndLeavesTheOffersAsTheyWere) {
    OpenFromOffer(20);
    SkinShopUI* offers = SkinShopUI::Instance();
    const uint32_t left = offers->leftChild->data->ID, mid = offers->midChild->data->ID,
                   right = offers->rightChild->data->ID;
    Do("wait 2.2");  // 2.8 s after the box opened
    EXPECT_FALSE(Shown(kGiveUp));
    Do("wait 0.8");
    ASSERT_TRUE(Shown(kGiveUp));
    Tap(kGiveUp);
    EXPECT_FALSE(Shown(kCoinBox));
    EXPECT_FALSE(Listed("HintMessageBoxUI"));
    EXPECT_FALSE(Shown(kPopup));
    EXPECT_EQ(Coins(), 20);
    EXPECT_TRUE(Shown(kSkinShop));
    EXPECT_TRUE(Listed("SkinShopUI"));
    EXPECT_EQ(offers->leftChild->data->ID, left);
    EXPECT_EQ(offers->midChild->data->ID, mid);
    EXPECT_EQ(offers->rightChild->data->ID, right);
    EXPECT_EQ(offers->leftChild->txt_price->text(), "300");
    EXPECT_FALSE(LevelReplaced());

    // Reopened at once, while its closing still runs: the give-up waits again.
    Tap(kSkinShopPanel + "/leftChild/btn_buy");
    ASSERT_TRUE(Shown(kCoinBox));
    EXPECT_FALSE(Shown(kGiveUp));
    Do("wait 3.6");
    EXPECT_TRUE(Shown(kGiveUp));
}

// The box over the skin offer shows one title: the offer's ribbon is hidden
// while the box shows and comes back when the box closes.
TEST_F(CoinBox, TheOfferUnderTheBoxShowsNoSecondTitleRibbon) {
    const std::string offerRibbon = kSkinShopPanel + "/Ribbon";
    OpenFromOffer(20);
    EXPECT_TRUE(Shown(kCoinBoxPanel + "/Ribbon"));
    EXPECT_FALSE(Shown(offerRibbon));
    Do("wait 3");
    ASSERT_TRUE(Shown(kGiveUp));
    Tap(kGiveUp);
    EXPECT_TRUE(Shown(offerRibbon));
}

}  // namespace
}  // namespace offers
