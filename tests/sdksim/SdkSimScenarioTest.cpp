// The real game with the desktop SDK: the overlays sit above the game's own
// screens and take presses through the event system, and they are drawn.
// Screenshots go to $CUPDROP_SHOTS_DIR when it is set (to look at them), else
// to a temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Scene.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/core/Log.h"
#include "sdk/FaceBookSDKManager.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/PurchaserManager.h"
#include "sdk/SdkManager.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimOverlay.h"
#include "shots/ShotCheck.h"
#include "sdksim/SdkSimulator.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class SdkSimScenario : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("cupdrop_sdksim_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        const char* shots = std::getenv("CUPDROP_SHOTS_DIR");
        shotDir = shots ? fs::path(shots) : root;
        fs::create_directories(shotDir);
        SdkSimulator::Uninstall();
        engine::ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
        // Before the main scene loads: the bridge keeps the first activity it meets.
        SdkSimulator::Install();
        GameOptions o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = (root / "data").string();
        app = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app->Setup());
        driver = app->MakeDriver();
    }
    void TearDown() override {
        PurchaserManager::instance().Reset();
        driver.reset();
        app.reset();
        SdkSimulator::Uninstall();
        SdkRecorder::Instance().Reset();
        fs::remove_all(root);
    }

    Json Do(const std::string& line) {
        std::ostringstream out;
        bool failed = false;
        driver->RunLine(line, ++lineNo, out, failed);
        Json j = Json::parse(out.str());
        EXPECT_TRUE(j.value("ok", false)) << line << ": " << j.dump();
        return j;
    }
    void Shot(const std::string& name) {
        fs::path png = shotDir / name;
        Do("screenshot " + png.string());
        EXPECT_TRUE(shots::MatchesReference(png, name));
    }

    fs::path root, shotDir;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<engine::AutomationDriver> driver;
    int lineNo = 0;
};

TEST_F(SdkSimScenario, TheBannerAndTheRewardedVideoShowOverTheGameAndTakePresses) {
    // The level controller's start-up has initialised the ads.
    GameADManager* ads = GameADManager::instance();
    ASSERT_NE(ads, nullptr);
    Do("frames 30");
    EXPECT_TRUE(SdkSimulator::Instance().overlay().bannerShown());
    Shot("banner.png");

    std::vector<std::string> paid;
    ads->eventAwardVideoCallBack.AddListener([&](const std::string& s) { paid.push_back(s); }, ads);
    std::vector<std::string> failed;
    GameADManager::eventAwardVideoFailed.AddListener([&](const std::string& s) { failed.push_back(s); }, ads);
    Do("wait 1");  // the first video is loading
    ASSERT_TRUE(ads->HasAwardVideoAD("shopGetCoin"));
    ads->PlayAwardVideo("shopGetCoin");
    Do("frames 40");
    ASSERT_TRUE(SdkSimulator::Instance().VideoShowing());
    Shot("rewarded_video.png");

    // The close button is pressed like any button: it is on top and it fails the video.
    Do("tap /SdkSimulator/RewardVideo/btn_close");
    Do("frames 2");
    EXPECT_FALSE(SdkSimulator::Instance().VideoShowing());
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(failed, std::vector<std::string>{"shopGetCoin"});

    // The next one, watched to the end, pays.
    Do("wait 1.2");
    Do("sdk video complete");
    ASSERT_TRUE(ads->HasAwardVideoAD("shopGetCoin"));
    ads->PlayAwardVideo("shopGetCoin");
    Do("wait 5.5");
    EXPECT_EQ(paid, std::vector<std::string>{"shopGetCoin"});
    Json events = Do("events")["events"];
    bool finished = false;
    for (const Json& e : events)
        if (e["args"] == Json::array({"AD_Finish_shopGetCoin"})) finished = true;
    EXPECT_TRUE(finished) << events.dump();

    ads->ShowInterstitialVideoAd(InterstitialVideoAdType::gachaHomeVideo);
    Do("frames 20");
    Shot("interstitial.png");
    engine::GameObject* sim = engine::Scene::Active()->FindByPath("/SdkSimulator");
    ASSERT_NE(sim, nullptr);
}

// The managers come up in order before the first level is built: tables, the
// SDK, the ads (preloading, as a phone player), purchases, then the level.
TEST_F(SdkSimScenario, TheStartUpBringsTheManagersUpBeforeTheFirstLevel) {
    Do("frames 2");  // start-up runs with the first frame
    const auto& calls = SdkRecorder::Instance().calls();
    auto first = [&](const std::string& method) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].method == method) return static_cast<long>(i);
        return -1L;
    };
    long init = first("Initialize"), load = first("loadRewardVideo"), banner = first("openBannerADBottom");
    long awake = -1;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].method == "CustomEvent" && calls[i].args == std::vector<std::string>{"key_gameAwake"}) {
            awake = static_cast<long>(i);
            break;
        }
    std::string seen;
    for (const auto& c : calls) seen += c.method + " ";
    ASSERT_GE(init, 0) << seen;
    EXPECT_LT(init, load);
    EXPECT_LT(load, banner);
    EXPECT_LT(banner, awake) << "the ads come up before the game reports itself awake";
    EXPECT_TRUE(PurchaserManager::instance().IsInitialized());
    EXPECT_TRUE(fs::exists(root / "data" / "ShopData.bytes")) << "the first start creates the player's shop file";
    Json s = Do("state");
    EXPECT_EQ(s["level"], 0);
    EXPECT_FALSE(s["template"].get<std::string>().empty());
}

// The main scene's "SdkManager" object carries the SDK host: its first frame
// asks for the social SDK's manager, which is added to the same object (and
// only there: nothing else asks for it before a player could), quietly.
TEST_F(SdkSimScenario, TheStartUpRunsTheSdkHostChainOnItsSceneObject) {
    engine::Log::Init(true);
    engine::Log::ClearCaptured();
    Do("frames 2");
    engine::GameObject* host = app->engine().scene().Find("SdkManager");
    ASSERT_NE(host, nullptr);
    SdkManager* manager = host->GetComponent<SdkManager>();
    ASSERT_NE(manager, nullptr) << "the scene object carries the host";
    EXPECT_TRUE(manager->keepAcrossSceneLoads);
    EXPECT_EQ(SdkManager::instance(), manager);
    EXPECT_EQ(host->GetComponents<FaceBookSDKManager>().size(), 1u) << "the host's first frame ran its Init chain";
    EXPECT_EQ(FaceBookSDKManager::instance(), host->GetComponent<FaceBookSDKManager>());
    EXPECT_EQ(app->engine().scene().FindObjectsOfType<SdkManager>().size(), 1u);
    for (const std::string& line : engine::Log::TakeCaptured())
        EXPECT_EQ(line.find("FaceBookSDKManager"), std::string::npos) << line;
}

TEST_F(SdkSimScenario, ThePayAndRatingDialogsAnswerThroughTheirButtons) {
    PurchaserManager& shop = PurchaserManager::instance();
    shop.configuredProducts = {PurchaserManager::IniProduct("coins_1000", "consumable", "一千金币", "1000 金币", 6, 1000)};
    shop.Initialize();
    std::vector<std::string> bought;
    ASSERT_TRUE(shop.BuyProductID("coins_1000", [&](const Product& p) { bought.push_back(p.productId); }));
    Do("frames 5");
    Shot("pay_dialog.png");
    Do("tap /SdkSimulator/Dialog/Panel/btn_1");
    Do("frames 2");
    EXPECT_EQ(bought, std::vector<std::string>{"coins_1000"});
    EXPECT_EQ(SdkRecorder::Instance().Count("reportOrderComplete", {"coins_1000", "false"}), 1);

    int rated = 0;
    InlandSdkTools::instance()->GotoMarket([&] { ++rated; });
    Do("frames 2");
    Shot("rating_dialog.png");
    Do("tap /SdkSimulator/Dialog/Panel/btn_0");
    Do("frames 2");
    EXPECT_EQ(rated, 1);
}

}  // namespace
