#include "sdk/PurchaserManager.h"

#include "SdkFixture.h"

namespace sdktest {
namespace {

class PurchaserManagerTest : public SdkSimTest {
protected:
    PurchaserManager& shop() { return PurchaserManager::instance(); }

    void Stock() {
        shop().configuredProducts = {PurchaserManager::IniProduct("coins", "consumable", "金币包", "1000 金币", 6, 1000),
                                     PurchaserManager::IniProduct("coins", "consumable", "金币包（重复）", "重复", 12, 1),
                                     PurchaserManager::IniProduct("noads", "nonconsumable", "去广告", "永久去广告", 30, 1)};
        shop().Initialize();
    }

    std::vector<std::string> bought;
    PurchaserManager::BuyHandler Record(const std::string& who) {
        return [this, who](const Product& p) { bought.push_back(who + ":" + p.productName); };
    }
};

TEST_F(PurchaserManagerTest, WithTheShippedEmptyTableNothingCanBeBought) {
    EXPECT_FALSE(shop().BuyProductID("coins"));
    EXPECT_TRUE(Logged("BuyProductID FAIL. Not initialized."));

    shop().Initialize();
    ASSERT_TRUE(shop().IsInitialized());
    EXPECT_TRUE(shop().GetAllProduct().empty());
    EXPECT_FALSE(shop().BuyProductID("coins", Record("a")));
    EXPECT_TRUE(Logged("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"));
    EXPECT_EQ(CountOf("pay"), 0);

    shop().BuyCallBack = Record("left over");
    shop().OnPurchaseSuccess("coins");
    EXPECT_FALSE(shop().BuyCallBack);
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(CountOf("reportOrderComplete"), 0);
}

TEST_F(PurchaserManagerTest, APurchaseRunsThroughThePayDialogAndUsesTheFirstProductOfItsId) {
    Stock();
    ASSERT_TRUE(shop().BuyProductID("coins", Record("shop")));
    // Price first, as an integer, then id, name, description and the absent category.
    EXPECT_EQ(rec().CallsOf("pay"), (std::vector<SdkCall>{{"pay", {"6", "coins", "金币包", "1000 金币", ""}}}));
    EXPECT_TRUE(Logged("Purchasing product asychronously: '金币包'"));
    ASSERT_TRUE(sim().overlay().dialogShowing());

    Press("Dialog/Panel/btn_1");  // 支付
    engine_->RunFrames(2);
    EXPECT_EQ(bought, std::vector<std::string>{"shop:金币包"});
    EXPECT_EQ(rec().CallsOf("reportOrderComplete"),
              (std::vector<SdkCall>{{"reportOrderComplete", {"coins", "false"}}}));
    EXPECT_TRUE(Logged("购买成功回调coins"));
    EXPECT_FLOAT_EQ(shop().GetAllMonetary(), 6.0f);
    // The game's own total: the SDK's total (which already holds this payment) plus the price.
    EXPECT_FLOAT_EQ(prefs().GetFloat("key_allMonetary"), 12.0f);
}

TEST_F(PurchaserManagerTest, ACancelledPaymentDropsTheCallback) {
    Stock();
    ASSERT_TRUE(shop().BuyProductID("noads", Record("shop")));
    Press("Dialog/Panel/btn_0");  // 取消
    engine_->RunFrames(2);
    EXPECT_FALSE(shop().BuyCallBack);
    EXPECT_TRUE(Logged("购买失败回调"));
    // A late success still delivers the goods, with no callback to run.
    shop().OnPurchaseSuccess("noads");
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(Count("reportOrderComplete", {"noads", "false"}), 1);
    EXPECT_FLOAT_EQ(prefs().GetFloat("key_allMonetary"), 30.0f);
}

TEST_F(PurchaserManagerTest, DeliveryEdgeCases) {
    Stock();
    // The callback is not tied to an id: a success for another product runs it with that product.
    shop().BuyProductID("noads", Record("noads buyer"));
    shop().OnPurchaseSuccess("coins");
    EXPECT_EQ(bought, std::vector<std::string>{"noads buyer:金币包"});

    // A re-delivered order reports itself as one.
    shop().CheckPayCallBack("noads");
    EXPECT_EQ(Count("reportOrderComplete", {"noads", "true"}), 1);

    // An empty id is an error only; the pending purchase stays pending.
    shop().BuyProductID("coins", Record("second"));
    shop().OnPurchaseSuccess("");
    EXPECT_TRUE(Logged("这里提示错误的商品信息"));
    EXPECT_TRUE(shop().BuyCallBack);

    // An unknown id delivers nothing but ends the pending purchase.
    int reports = CountOf("reportOrderComplete");
    shop().OnPurchaseSuccess("unknown");
    EXPECT_FALSE(shop().BuyCallBack);
    EXPECT_EQ(CountOf("reportOrderComplete"), reports);
    EXPECT_EQ(bought.size(), 1u);
}

TEST_F(PurchaserManagerTest, NoAdsComparesTheSdkTotals) {
    sim().SetConfig("noAdAmount", 0);
    EXPECT_FLOAT_EQ(PurchaserManager::NOAD_MONETARY(), 0.0f);
    EXPECT_TRUE(ads()->NoAds());  // 0 paid reaches a threshold of 0
    sim().SetConfig("noAdAmount", 30);
    EXPECT_FALSE(ads()->NoAds());

    Stock();
    shop().BuyProductID("noads");
    Press("Dialog/Panel/btn_1");
    engine_->RunFrames(2);
    EXPECT_TRUE(ads()->NoAds());
    // With no ads bought off, plain interstitials stop.
    ads()->ShowInterstitial("switchin");
    EXPECT_EQ(CountOf("loadAndShowInterstitialAD"), 0);
}

TEST_F(PurchaserManagerTest, GiftCodesGoToTheSdkAndARefusalIsLogged) {
    shop().UseRedemptionCode("ABC-123");
    EXPECT_EQ(Count("useCDKEY", {"ABC-123"}), 1);
    engine_->RunFrames(1);
    EXPECT_TRUE(Logged("CDKEY兑换失败:兑换码无效"));
}

TEST_F(PurchaserManagerTest, ReadingTheTableBeforeItExistsInstallsAnEmptyOne) {
    EXPECT_TRUE(shop().GetAllProduct().empty());
    EXPECT_TRUE(Logged("需要修改的地方"));
    EXPECT_TRUE(shop().IsInitialized());
    // Initialize keeps the table it finds.
    shop().configuredProducts = {PurchaserManager::IniProduct("x", "", "", "", 1, 1)};
    shop().Initialize();
    EXPECT_TRUE(shop().GetAllProduct().empty());
}

}  // namespace
}  // namespace sdktest
