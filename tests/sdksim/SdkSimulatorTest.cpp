#include "sdksim/SdkSimulator.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <sys/stat.h>

#include "app/SdkDriverCommands.h"
#include "config/CommonFunction.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/JavaBridge.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "../sdk/SdkFixture.h"

namespace sdktest {
namespace {

using Json = nlohmann::json;

class SdkSimulatorTest : public SdkSimTest {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }
    // The file is refused with an error naming it and saying why.
    static void ExpectRefused(const std::filesystem::path& p, const std::string& message) {
        try {
            SdkSimulator::SetRemoteConfigFile(p);
            ADD_FAILURE() << "accepted";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    std::vector<std::string> AnalyticsLines() {
        std::ifstream in(dir_ / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(SdkSimulatorTest, ThePackagedConfigurationSetsEveryKeyTheGameReads) {
    const char* keys[] = {"incentive_ad_2", "showMarket",      "fstVideo",        "interstialVideo",
                          "key_restarCount", "needPlayGachaHomeVideo", "levelPercent", "fstAwardVideo",
                          "awardVideo",     "skinShopCoinNum", "freeSkinHomeTimes", "keyLevel",
                          "fstKeyLevel",    "includeAD",       "channel"};
    for (const char* k : keys) EXPECT_TRUE(sim().config().contains(k)) << k;
    // A zero period would switch periodic default videos off.
    EXPECT_GT(sdk()->GetConfigInt("interstialVideo"), 0);
    EXPECT_TRUE(sdk()->IncludeAD());
}

TEST_F(SdkSimulatorTest, AConfigurationFileReplacesThePackagedOneOrIsRefusedByName) {
    struct Bad {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    };
    const Bad bad[] = {
        {"missing.json", nullptr, "cannot open"},
        {"broken.json", "{\"fstVideo\": ", "parse"},
        {"array.json", "[1, 2]", "must be a JSON object"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        ExpectRefused(b.text ? Write(b.name, b.text) : dir_ / b.name, b.message);
        // A refused file leaves the configuration as it was.
        EXPECT_EQ(sdk()->GetConfigInt("skinShopCoinNum"), 300);
    }

    SdkSimulator::SetRemoteConfigFile(Write("mine.json", R"({"skinShopCoinNum": 50, "includeAD": false})"));
    EXPECT_EQ(sdk()->GetConfigInt("skinShopCoinNum"), 50);
    EXPECT_EQ(sdk()->GetConfigInt("fstVideo"), 0);
    EXPECT_FALSE(sdk()->IncludeAD());
}

// A value nested 100,000 deep once overflowed the stack when the channel name
// was written out, and a 50 MB file was read whole; both are refused by name,
// with the limits the driver's "sdk config" has.
TEST_F(SdkSimulatorTest, AConfigurationFileTooDeepOrTooLargeIsRefusedAndTheOldOneKept) {
    auto nested = [](int depth) {
        return R"({"skinShopCoinNum": 7, "channel": )" + std::string(depth, '[') + "\"x\"" + std::string(depth, ']') + "}";
    };
    struct Bad {
        const char* name;
        std::string text;
        const char* message;
    };
    // The object itself is one level: a channel in 64 arrays holds its string at depth 65.
    const Bad bad[] = {
        {"deep.json", nested(100000), "nests deeper than 64"},
        {"just_too_deep.json", nested(64), "nests deeper than 64"},
        {"large.json", R"({"channel": ")" + std::string(SdkSimulator::kMaxConfigBytes, 'a') + "\"}", "larger than 1048576 bytes"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        ExpectRefused(Write(b.name, b.text), b.message);
        EXPECT_EQ(sdk()->GetConfigInt("skinShopCoinNum"), 300);
        EXPECT_EQ(sdk()->GetChannelName(), "desktop");
    }

    // At the limits a file is taken.
    SdkSimulator::SetRemoteConfigFile(Write("deepest.json", nested(63)));
    EXPECT_EQ(sdk()->GetConfigInt("skinShopCoinNum"), 7);
    EXPECT_EQ(sdk()->GetChannelName(), std::string(63, '[') + "\"x\"" + std::string(63, ']'));
    std::string largest = R"({"skinShopCoinNum": 8, "channel": "")";
    const size_t fill = SdkSimulator::kMaxConfigBytes - largest.size() - 1;
    largest.insert(largest.size() - 1, fill, 'b');
    largest += "}";
    ASSERT_EQ(largest.size(), SdkSimulator::kMaxConfigBytes);
    SdkSimulator::SetRemoteConfigFile(Write("largest.json", largest));
    EXPECT_EQ(sdk()->GetConfigInt("skinShopCoinNum"), 8);
    EXPECT_EQ(sdk()->GetChannelName(), std::string(fill, 'b'));
}

// The server's number reaches the game as the phone's SDK converts it:
// truncated toward zero and saturated at the type's limits, never a cast out
// of range; what is no number reads as 0. Each is said once in the log.
TEST_F(SdkSimulatorTest, RemoteNumbersAreReadIntoTheirTypeAndLoggedOnce) {
    constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    struct Case {
        Json value;
        int32_t asInt;
        int64_t asLong;
        float asFloat;
        const char* logged;  // null: nothing to say
    };
    const Case cases[] = {
        {0, 0, 0, 0, nullptr},
        {-1, -1, -1, -1, nullptr},
        {kIntMin, kIntMin, kIntMin, static_cast<float>(kIntMin), nullptr},
        {kIntMax, kIntMax, kIntMax, static_cast<float>(kIntMax), nullptr},
        {2147483648.0, kIntMax, 2147483648LL, 2147483648.0f, "beyond an int"},
        {-1e10, kIntMin, -10000000000LL, -1e10f, "beyond an int"},
        {1e300, kIntMax, kLongMax, kFloatMax, "beyond"},
        {-1e300, kIntMin, kLongMin, -kFloatMax, "beyond"},
        {9.3e18, kIntMax, kLongMax, 9.3e18f, "beyond"},
        {2.75, 2, 2, 2.75f, "no whole number"},
        {-0.5, 0, 0, -0.5f, "no whole number"},
        {"12", 12, 12, 12, nullptr},
        {"12abc", 0, 0, 0, "no number"},
        {"", 0, 0, 0, "no number"},
        {"nan", 0, 0, 0, "not finite"},
        {"-inf", 0, 0, 0, "not finite"},
        {true, 1, 1, 1, nullptr},
        {nullptr, 0, 0, 0, nullptr},
        {Json::array({1}), 0, 0, 0, "array is no number"},
        {Json{{"a", 1}}, 0, 0, 0, "object is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        sim().SetConfig("n", c.value);
        engine::Log::ClearCaptured();
        EXPECT_EQ(sdk()->GetConfigInt("n"), c.asInt);
        EXPECT_EQ(sdk()->GetConfigLong("n"), c.asLong);
        EXPECT_FLOAT_EQ(sdk()->GetConfigFloat("n"), c.asFloat);
        std::vector<std::string> lines = engine::Log::TakeCaptured();
        if (c.logged) {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.front().find("\"n\""), std::string::npos) << lines.front();
            EXPECT_NE(lines.front().find(c.logged), std::string::npos) << lines.front();
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        // Read again at every level start, said once.
        sdk()->GetConfigInt("n");
        sdk()->GetConfigLong("n");
        sdk()->GetConfigFloat("n");
        EXPECT_TRUE(engine::Log::TakeCaptured().empty());
    }
    // A switch that is no switch is off.
    sim().SetConfig("incentive_ad_2", Json::array({true}));
    EXPECT_FALSE(sdk()->ShowState("incentive_ad_2"));
    EXPECT_TRUE(Logged("no switch"));
}

// The simulator's own timings come from the same file: a countdown of 1e300
// seconds is shown as the longest it allows, not cast out of an int's range.
TEST_F(SdkSimulatorTest, TheSimulatorsTimingsStayInTheirRange) {
    sim().SetConfig("videoSeconds", 1e300);
    sim().SetConfig("interstitialSeconds", -5);
    EXPECT_EQ(sim().ConfigSeconds("videoSeconds"), SdkSimulator::kMaxSeconds);
    EXPECT_EQ(sim().ConfigSeconds("interstitialSeconds"), 0);
    sdk()->LoadAndShowRewardVideoAD("luckyGift");
    engine_->RunFrames(1);
    engine::GameObject* g = scene().FindByPath("/SdkSimulator/RewardVideo/Countdown/Seconds");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetComponent<engine::Text>()->text(), "3600");
    EXPECT_TRUE(Logged("\"videoSeconds\": 1e+300 s is outside 0..3600 s"));
}

TEST_F(SdkSimulatorTest, AVideoIsReadyOnceItsLoadTimeHasPassed) {
    sim().SetConfig("videoLoadSeconds", 2.0);
    EXPECT_FALSE(sdk()->isReadyRewardVideo());  // nothing asked to load yet
    sdk()->loadRewardVideo();
    engine_->RunFor(1.0f);
    EXPECT_FALSE(sdk()->isReadyRewardVideo());
    engine_->RunFor(1.1f);
    EXPECT_TRUE(sdk()->isReadyRewardVideo());
    sim().ForceVideoReady(false);
    EXPECT_FALSE(sdk()->isReadyRewardVideo());
    sim().ForceVideoReady(std::nullopt);
    EXPECT_TRUE(sdk()->isReadyRewardVideo());

    SdkSimulator::SetNoAds(true);
    EXPECT_FALSE(sdk()->IncludeAD());
    EXPECT_FALSE(sdk()->isReadyRewardVideo());
    sdk()->LoadAndShowRewardVideoAD("skip");
    sdk()->LoadAndShowInterstitialVideoAd("defaultVideo");
    EXPECT_FALSE(sim().VideoShowing());
    EXPECT_FALSE(sim().overlay().interstitialShowing());
}

TEST_F(SdkSimulatorTest, TheVideoOverlayCountsDownWithTheSceneName) {
    sim().SetConfig("videoSeconds", 3);
    sdk()->LoadAndShowRewardVideoAD("luckyGift");
    engine_->RunFrames(1);
    auto text = [&](const char* path) {
        engine::GameObject* g = scene().FindByPath(std::string("/SdkSimulator/RewardVideo/") + path);
        return g ? g->GetComponent<engine::Text>()->text() : std::string("<none>");
    };
    EXPECT_EQ(text("SceneTag/Scene"), "场景：luckyGift");
    EXPECT_EQ(text("Countdown/Seconds"), "3");
    engine_->RunFor(1.5f);
    EXPECT_EQ(text("Countdown/Seconds"), "2");
    engine_->RunFor(2.0f);
    EXPECT_EQ(text("Countdown/Seconds"), "<none>");
}

TEST_F(SdkSimulatorTest, AnalyticsCallsAreAppendedAsJsonLines) {
    engine_->RunFor(0.5f);
    sdk()->CustomEvent("key_gameAwake");
    sdk()->CustomEventMap("Level", "LevelFinishCount", "3");
    sdk()->GetConfigInt("fstVideo");  // not analytics
    sdk()->OnRoundNum(2);
    std::vector<std::string> lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    Json first = Json::parse(lines[0]);
    EXPECT_EQ(first["method"], "CustomEvent");
    EXPECT_EQ(first["args"], Json::array({"key_gameAwake"}));
    EXPECT_NEAR(first["time"].get<double>(), 0.5, 0.01);
    EXPECT_EQ(Json::parse(lines[1])["args"], Json::array({"Level", "LevelFinishCount", "3"}));
    EXPECT_EQ(Json::parse(lines[2])["args"], Json::array({"2"}));
    EXPECT_EQ(sim().TakeEvents().size(), 3u);
    EXPECT_TRUE(sim().TakeEvents().empty());
}

// A name planted in the data folder is not followed: a link to a file outside
// leaves that file as it was, a pipe does not block the game, and the events
// still reach the driver; the log says why, once.
TEST_F(SdkSimulatorTest, AnAnalyticsFileThatIsALinkOrAPipeIsRefusedAndTheGameGoesOn) {
    const std::filesystem::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "target") << "not the game's\n";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* why;
    };
    const Case cases[] = {
        {"a link to a file", [&](const auto& at) { std::filesystem::create_symlink(outside / "target", at); },
         "it is a symbolic link, which is not followed"},
        {"a pipe", [](const auto& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, "No such device or address"},
        {"a dangling link", [&](const auto& at) { std::filesystem::create_symlink(outside / "new", at); },
         "it is a symbolic link, which is not followed"},
    };
    const std::filesystem::path file = dir_ / "analytics.jsonl";
    // (in an order where each cause differs from the one before: a cause is logged once)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        c.plant(file);
        sdk()->CustomEvent("key_gameAwake");
        sdk()->CustomEvent("key_gameAwake");
        EXPECT_EQ(sim().TakeEvents().size(), 2u);
        const std::string line = "error: " + file.string() + ": cannot append the analytics event (" + c.why +
                                 "); events are kept in memory only";
        auto lines = engine::Log::TakeCaptured();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << (lines.empty() ? "" : lines.front());
        std::ifstream in(outside / "target");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the game's\n");
        EXPECT_FALSE(std::filesystem::exists(outside / "new"));
    }
    // A regular file again: appended, and the log is quiet.
    std::filesystem::remove(file);
    sdk()->CustomEvent("key_gameAwake");
    EXPECT_EQ(AnalyticsLines().size(), 1u);
    std::filesystem::remove_all(outside);
}

// The store link goes through the bridge: the activity starts a view intent
// on the deep link; where no store app takes it, the web page opens instead.
TEST_F(SdkSimulatorTest, TheStoreLinkStartsTheStoreAppOrFallsBackToTheWebPage) {
    auto& device = engine::DeviceServices::Instance();
    struct Case {
        bool storeApp;
        const char* appid;
        const char* deepLink;
        const char* webPage;  // null: none opened
    };
    for (const Case& c : {Case{true, "com.example.cupdrop", "market://details?id=com.example.cupdrop", nullptr},
                          Case{false, "com.example.cupdrop", "market://details?id=com.example.cupdrop",
                               "https://play.google.com/store/apps/details?id=com.example.cupdrop"},
                          Case{false, "a&b=c", "market://details?id=a%26b%3Dc",
                               "https://play.google.com/store/apps/details?id=a%26b%3Dc"}}) {
        SCOPED_TRACE(c.appid + std::string(c.storeApp ? " with a store app" : " without"));
        device.Reset();
        SdkRecorder::Instance().ClearCalls();
        sim().overlay().Clear();
        sim().SetConfig("marketApp", c.storeApp);
        CommonFunction::OpenAPPinMarket(c.appid);
        EXPECT_EQ(SdkRecorder::Instance().CallsOf("startActivity"),
                  (std::vector<SdkCall>{{"startActivity", {"android.intent.action.VIEW", c.deepLink}}}));
        EXPECT_EQ(sim().overlay().dialogShowing(), c.storeApp) << "the store's page";
        EXPECT_EQ(device.openUrlCount(), c.webPage ? 1 : 0);
        if (c.webPage) {
            EXPECT_EQ(device.lastUrl(), c.webPage);
        }
    }
    device.Reset();
}

// Only the start of the store app may fail quietly: a Java side without the
// classes the link is built with is an error for the caller, and no page opens.
TEST_F(SdkSimulatorTest, AJavaSideWithoutTheIntentClassFailsLoudly) {
    auto& device = engine::DeviceServices::Instance();
    device.Reset();
    engine::JavaBridge::UnregisterClass("android.content.Intent");
    EXPECT_THROW(CommonFunction::OpenAPPinMarket("com.example.cupdrop"), engine::JavaException);
    EXPECT_TRUE(SdkRecorder::Instance().CallsOf("startActivity").empty());
    EXPECT_EQ(device.openUrlCount(), 0);
}

class SdkDriverTest : public SdkSimTest {
protected:
    std::vector<Json> Run(const std::string& script, int* rc = nullptr) {
        engine::AutomationDriver driver(*engine_);
        AddSdkDriverCommands(driver, *engine_);
        std::istringstream in(script);
        std::ostringstream out;
        int code = driver.Run(in, out);
        if (rc) *rc = code;
        std::vector<Json> lines;
        std::istringstream res(out.str());
        for (std::string l; std::getline(res, l);) lines.push_back(Json::parse(l));
        return lines;
    }
};

TEST_F(SdkDriverTest, CommandsSetAnswersAndReadCallsAndEvents) {
    sdk();  // "Initialize" happens before the driver starts
    std::vector<Json> r = Run(
        "sdk config fstVideo 4\n"
        "sdk config channel oppo\n"
        "sdk video not-ready\n"
        "sdk calls\n");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]["value"], 4);
    EXPECT_EQ(r[1]["value"], "oppo");
    EXPECT_EQ(sdk()->GetConfigInt("fstVideo"), 4);
    EXPECT_EQ(sdk()->GetChannelName(), "oppo");
    EXPECT_FALSE(sdk()->isReadyRewardVideo());
    // The first report starts with the run.
    EXPECT_EQ(r[3]["calls"], Json::array({Json{{"method", "Initialize"}, {"args", Json::array()}}}));

    sdk()->CustomEvent("openShop");
    r = Run("sdk video ready\nsdk video fail\nsdk calls\nsdk calls\nevents\nevents\n");
    ASSERT_EQ(r.size(), 6u);
    EXPECT_TRUE(sdk()->isReadyRewardVideo());
    // A new run's first report covers the whole run, the next only what came since.
    Json calls = r[2]["calls"];
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Json{{"method", "CustomEvent"}, {"args", {"openShop"}}}));
    EXPECT_EQ(r[3]["calls"], Json::array());
    ASSERT_EQ(r[4]["events"].size(), 1u);
    EXPECT_EQ(r[4]["events"][0]["method"], "CustomEvent");
    EXPECT_EQ(r[5]["events"], Json::array());

    // The scripted answer reaches the next video.
    sdk()->LoadAndShowRewardVideoAD("gacha");
    engine_->RunFor(6.0f);
    EXPECT_FALSE(sim().VideoShowing());
    // A completion would have sent "AD_Finish_" with the ad manager's (empty) scene.
    EXPECT_EQ(Count("CustomEvent", {"AD_Finish_"}), 0);
}

// A long session must not grow without end: the records keep their recent
// part, and the driver's reports since the last call stay exact.
TEST_F(SdkDriverTest, TheRecordsOfALongRunStayBoundedAndTheReportsExact) {
    SdkRecorder& rec = SdkRecorder::Instance();
    Run("sdk calls\nevents\n");
    const size_t many = SdkRecorder::kMaxCalls * 2 + 17;
    for (size_t i = 0; i < many; ++i) sdk()->CustomEvent("e" + std::to_string(i));
    EXPECT_LE(rec.calls().size(), SdkRecorder::kMaxCalls);
    EXPECT_EQ(rec.calls().back(), (SdkCall{"CustomEvent", {"e" + std::to_string(many - 1)}}));
    EXPECT_EQ(rec.Count("CustomEvent", {"e" + std::to_string(many - 2)}), 1) << "recent calls are still counted";

    sdk()->CustomEvent("last");
    std::vector<Json> r = Run("sdk calls\nsdk calls\nevents\n");
    // What the record still holds of the calls since the last report, ending with the newest.
    Json calls = r[0]["calls"];
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Json{{"method", "CustomEvent"}, {"args", {"last"}}}));
    EXPECT_EQ(r[1]["calls"], Json::array());
    EXPECT_LE(r[2]["events"].size(), 4000u);
    EXPECT_EQ(r[2]["events"].back()["args"], Json::array({"last"}));
    EXPECT_TRUE(sim().events().empty()) << "events the driver took are not kept";
}

TEST_F(SdkDriverTest, ABadCommandIsAnErrorNamingItsLine) {
    const char* bad[] = {"sdk video sometimes\n", "sdk config onlykey\n", "sdk\n", "sdk dance\n", "events now\n"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        int rc = 0;
        std::vector<Json> r = Run(std::string("sdk calls\n") + line, &rc);
        EXPECT_NE(rc, 0);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].value("line", 0), 2) << r[1].dump();
    }
}

// A value is kept and sent back in the answer; one nested too deeply to copy
// is refused, not followed into a stack overflow.
TEST_F(SdkDriverTest, ADeeplyNestedValueIsRefused) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    int rc = 0;
    std::vector<Json> r = Run("sdk config nested [[[1]]]\nsdk config deep " + deep + "\n", &rc);
    EXPECT_NE(rc, 0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["value"], Json::parse("[[[1]]]"));
    EXPECT_EQ(r[1]["ok"], false);
    EXPECT_NE(r[1].value("error", "").find("nests deeper"), std::string::npos) << r[1].dump();
}

}  // namespace
}  // namespace sdktest
