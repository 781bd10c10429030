// What the player sees with --language en: the play screen, the failed panel,
// the level-complete screen, the chest room, the lucky and skin offer screens,
// the coin offer box, the reward popup, a toast, the shop, the settings
// drawer, the rating prompt and the age notice, each against its reference.
#include "config/CommonFunction.h"
#include "core/ResourceUI.h"
#include "level/GameManager.h"
#include "core/HintUI.h"
#include "screens/RateUI.h"
#include "screens/ShopGame.h"
#include "screens/SkinShopGame.h"

namespace {

using offers::kCoinBoxPanel;
using offers::kLuckyPanel;
using offers::kPopup;

class EnglishScreens : public offers::OfferGame {
protected:
    void Configure(GameOptions& o) override { o.language = "en"; }
};

class EnglishShop : public shop::ShopGame {
protected:
    void Configure(GameOptions& o) override { o.language = "en"; }
};

TEST_F(EnglishScreens, PlayFailedAndLevelComplete) {
    Do("wait 0.5");
    Shot("en_play_screen.png");

    Tap("/Canvas/Top/btn_setting");
    Do("wait 1.1");
    Shot("en_settings_open.png");
    Tap("/Canvas/Top/btn_setting");
    Do("wait 1.1");

    Tap("/Canvas/Top/AgeTip");
    Do("wait 0.6");
    Shot("en_age_notice.png");
    Tap("/Canvas/AgeTipUI/root/Btn_BtnClose");

    // The failed panel as a lost level opens it (its level line included).
    GameManager* gm = GameManager::Instance();
    gm->StartCoroutine(gm->ShowFailedMenu());
    Do("wait 0.6");
    Shot("en_level_failed.png");
    gm->LevelFailedMenu->SetActive(false);

    SetKeys(0);
    gm->ShowResultPanel();
    Do("wait 4");
    Shot("en_level_complete.png");
}

TEST_F(EnglishScreens, ChestRoomOffersRewardAndToast) {
    EnterRoom(3);
    Shot("en_gacha_closed.png");
    BackToPlay();
    Find("/Canvas/GachaUI")->SetActive(false);

    OwnAllBut(BuyType::Coin, {2002, 1005});
    SetCoins(10);
    OpenSkinShop();
    Do("wait 3.1");
    Shot("en_skin_offer.png");
    Tap(offers::kSkinShopPanel + "/leftChild/btn_buy");
    Do("wait 3.5");
    Shot("en_coin_box.png");
    Tap(kCoinBoxPanel + "/btn_giveUp");
    Do("wait 0.6");

    // The toast of a video that is not ready, raised by the skin offer's video item.
    Do("sdk video not-ready");
    Tap(offers::kSkinShopPanel + "/midChild/btn_buy");
    Do("wait 0.3");
    EXPECT_EQ(Toast(), "Video not ready yet");
    Shot("en_toast.png");
    Do("wait 2.5");
    Find("/Canvas/SkinShopUI")->SetActive(false);

    Do("sdk video ready");
    OwnAllBut(BuyType::Box, {1009});
    OpenLucky(LuckyType::HideBox);
    Do("wait 3.1");
    Shot("en_lucky_free_skin.png");
    WatchVideo(kLuckyPanel + "/btn_confim");
    Shot("en_reward_skin.png");
}

TEST_F(EnglishScreens, RatingPrompt) {
    ASSERT_TRUE(Shown("/Canvas/Top/Btn_Rate"));
    Tap("/Canvas/Top/Btn_Rate");
    Do("wait 3.6");
    Shot("en_rate_prompt.png");
}

TEST_F(EnglishShop, CharactersPinsAndAPurchase) {
    SetCoins(1000);
    OpenShop();
    TapItem(1003);
    Shot("en_shop_characters_price.png");
    TapItem(1001);
    Shot("en_shop_characters_owned.png");
    ShowTab(1);
    Shot("en_shop_pins.png");
    ShowTab(0);
    TapItem(1002);
    Tap(shop::kPanel + "/Obj_buyRoot/btn_unlock");
    Do("wait 0.6");
    Shot("en_shop_bought_popup.png");
}

}  // namespace
