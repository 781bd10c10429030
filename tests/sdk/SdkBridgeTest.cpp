// The bridge against the desktop SDK: each operation reaches the SDK method of
// its name with the SDK's argument types (a mismatch is a missing method there).
#include <functional>

#include "sdk/Product.h"
#include "SdkFixture.h"

namespace sdktest {
namespace {

// One row of the operation table. The recorder keeps arguments as text, so `expected` writes a
// price of 12 as "12" and a flag as "true".
struct OpCase {
    const char* name;
    // A std::function rather than a plain function pointer, because the BuyProduct row captures
    // the product by reference.
    std::function<void(InlandSdkTools&)> call;
    SdkCall expected;
};

class SdkBridgeTest : public SdkSimTest {};

TEST_F(SdkBridgeTest, OperationsCallTheSdkMethodOfTheirNameWithTheirArguments) {
    // Has to outlive the loop below, since the BuyProduct row reads it only when its call runs.
    // The price is sent first, ahead of the id, name, description and category.
    Product product;
    product.productId = "p1";
    product.productName = "礼包";
    product.productDesc = "desc";
    product.productCategory = "cat";
    product.price = 12;
    // Some sent names differ from the bridge's: ShowBannerAd picks openBannerADBottom or
    // openBannerADTop by its second argument, and GameFourum sends "GameForum". Overloads with
    // fewer arguments send fewer, so the one-argument UseCDKEY must not pad its list. The tagged
    // level calls build a std::string explicitly because C++ prefers converting a bare literal to
    // bool over constructing a std::string.
    const OpCase cases[] = {
        {"ShowBannerAd defaults", [](InlandSdkTools& s) { s.ShowBannerAd(); }, {"openBannerADBottom", {"main"}}},
        {"ShowBannerAd top", [](InlandSdkTools& s) { s.ShowBannerAd("shop", false); }, {"openBannerADTop", {"shop"}}},
        {"HideBannerAd", [](InlandSdkTools& s) { s.HideBannerAd(); }, {"closeBannerAD", {}}},
        {"BuyProduct", [&](InlandSdkTools& s) { s.BuyProduct(product); }, {"pay", {"12", "p1", "礼包", "desc", "cat"}}},
        {"reportOrderComplete", [](InlandSdkTools& s) { s.reportOrderComplete("p1", true); },
         {"reportOrderComplete", {"p1", "true"}}},
        {"UseCDKEY one", [](InlandSdkTools& s) { s.UseCDKEY("c"); }, {"useCDKEY", {"c"}}},
        {"UseCDKEY two", [](InlandSdkTools& s) { s.UseCDKEY("c", "x"); }, {"useCDKEY", {"c", "x"}}},
        {"GiveGold", [](InlandSdkTools& s) { s.GiveGold("a", 5); }, {"GiveGold", {"a", "5"}}},
        {"SetBlockAd two", [](InlandSdkTools& s) { s.SetBlockAd(true, false); }, {"SetBlockAd", {"true", "false"}}},
        {"SetBlockAd one", [](InlandSdkTools& s) { s.SetBlockAd(true); }, {"SetBlockAd", {"true"}}},
        {"ShowNativeAd", [](InlandSdkTools& s) { s.ShowNativeAd("successNative", 1, 2, 3, 4); },
         {"showNativeAd", {"successNative", "1", "2", "3", "4"}}},
        {"loadAndShowNativeAd", [](InlandSdkTools& s) { s.loadAndShowNativeAd("failedNative", 0, 0, 9, 9); },
         {"loadAndShowNativeAd", {"failedNative", "0", "0", "9", "9"}}},
        {"ShowInterstitial", [](InlandSdkTools& s) { s.ShowInterstitial("pay"); }, {"showInterstitialAD", {"pay"}}},
        {"ShowRewardVideoAD", [](InlandSdkTools& s) { s.ShowRewardVideoAD("skip"); }, {"showRewardVideoAD", {"skip"}}},
        {"ExitSDK", [](InlandSdkTools& s) { s.ExitSDK(); }, {"exit", {}}},
        {"GameFourum", [](InlandSdkTools& s) { s.GameFourum(); }, {"GameForum", {}}},
        {"Share", [](InlandSdkTools& s) { s.Share("hi"); }, {"share", {"hi"}}},
        {"setAgreePolicy", [](InlandSdkTools& s) { s.setAgreePolicy(true); }, {"setAgreePolicy", {"true"}}},
        {"CustomEventObject defaults", [](InlandSdkTools& s) { s.CustomEventObject("e"); },
         {"CustomEventObject", {"e", "", "", "", "", "", ""}}},
        {"CustomEventMapString", [](InlandSdkTools& s) { s.CustomEventMapString("e", "v"); },
         {"CustomEventMapString", {"e", "v"}}},
        {"LevelStart", [](InlandSdkTools& s) { s.LevelStart(4); }, {"CustomEventMap", {"Level", "LevelStart", "level_4"}}},
        {"LevelStart special", [](InlandSdkTools& s) { s.LevelStart(2, true); },
         {"CustomEventMap", {"Level", "LevelStart", "specialLevel_2"}}},
        {"tagged LevelStart", [](InlandSdkTools& s) { s.LevelStart(7u, std::string("chapter")); },
         {"CustomEventMap", {"chapter", "Start", "7"}}},
        {"tagged LevelFinish", [](InlandSdkTools& s) { s.LevelFinish(7u, std::string("chapter")); },
         {"CustomEventMap", {"chapter", "Success", "7"}}},
        {"tagged LevelFail", [](InlandSdkTools& s) { s.LevelFail(7u, std::string("chapter")); },
         {"CustomEventMap", {"chapter", "Fail", "7"}}},
        {"OnRoundNum", [](InlandSdkTools& s) { s.OnRoundNum(3); }, {"OnRoundNum", {"3"}}},
        {"SetPlayingGame", [](InlandSdkTools& s) { s.SetPlayingGame(false); }, {"SetPlayingGame", {"false"}}},
        {"GetStandardTime", [](InlandSdkTools& s) { s.GetStandardTime(); }, {"getStandardTime", {}}},
    };
    // Creating the bridge already calls the SDK, so it is fetched before the loop and the first
    // ClearCalls drops those calls.
    InlandSdkTools& s = *sdk();
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an operation that sends nothing could be judged by the previous row's call
        // instead of failing the check for an empty record.
        rec().ClearCalls();
        c.call(s);
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(rec().calls().empty());
        // Only the last call is compared, since an operation may send several: LevelStart(2, true)
        // sends startLevel first and ends with CustomEventMap.
        EXPECT_EQ(rec().calls().back(), c.expected);
    }
    // The level start names the level and tags special ones.
    rec().ClearCalls();
    s.LevelStart(2, true);
    // Looks at the front of the record, the call that the loop's check of the last one passes
    // over.
    EXPECT_EQ(rec().calls().front(), (SdkCall{"startLevel", {"specialLevel_2", "specialLevel"}}));
}

TEST_F(SdkBridgeTest, ResultsComeBackAsTheSdkGivesThem) {
    sim().SetConfig("skinShopCoinNum", 300);
    sim().SetConfig("needPlayGachaHomeVideo", true);
    sim().SetConfig("motto", "cups");
    // 0.25 has an exact binary form, so the float and the double read can both be compared without
    // rounding error.
    sim().SetConfig("ratio", 0.25);
    // Above the 32-bit maximum of 2,147,483,647, so the long read passes only if the value stays
    // 64 bits wide all the way.
    sim().SetConfig("big", 5000000000.0);
    sim().SetConfig("channel", "oppo");
    InlandSdkTools& s = *sdk();
    EXPECT_EQ(s.GetConfigInt("skinShopCoinNum"), 300);
    // The key "unset" is given no value, and each type has its own answer for that: 0 here, false
    // for a boolean and "" for a string.
    EXPECT_EQ(s.GetConfigInt("unset"), 0);
    EXPECT_TRUE(s.GetConfigBoolean("needPlayGachaHomeVideo"));
    EXPECT_FALSE(s.GetConfigBoolean("unset"));
    EXPECT_EQ(s.GetConfigString("motto"), "cups");
    EXPECT_EQ(s.GetConfigString("unset"), "");
    EXPECT_FLOAT_EQ(s.GetConfigFloat("ratio"), 0.25f);
    EXPECT_DOUBLE_EQ(s.GetConfigDouble("ratio"), 0.25);
    EXPECT_EQ(s.GetConfigLong("big"), 5000000000LL);
    EXPECT_EQ(s.GetChannelName(), "oppo");
    // This key is not set above, so the true answer comes from the packaged configuration.
    EXPECT_TRUE(s.ShowState("incentive_ad_2"));
    EXPECT_FALSE(s.ShowState("unset"));
    // Whatever the SDK answers, joining a group reports false.
    EXPECT_FALSE(s.joinQQGroup("123"));
    // Shows that the false result does not come from skipping the call: the SDK was asked once
    // with the group's number.
    EXPECT_EQ(Count("joinQQGroup", {"123"}), 1);
    EXPECT_TRUE(s.CopyContent("x"));
}

TEST_F(SdkBridgeTest, TheActivityIsFetchedOnceAndAMissingMethodReachesTheCaller) {
    InlandSdkTools& s = *sdk();  // created: "Initialize" fetched the activity
    // Without the class the kept activity still answers.
    engine::JavaBridge::UnregisterClass(InlandSdkTools::kPlayerClass);
    EXPECT_NO_THROW(s.loadNative());
    EXPECT_FALSE(s.jo.IsNull());

    // An SDK that lacks a method: the call throws a named error into the caller.
    auto cls = std::make_shared<engine::JavaPeer>(InlandSdkTools::kPlayerClass);
    auto bare = std::make_shared<engine::JavaPeer>("test.BareActivity");
    // Creating a bridge calls Initialize, so the bare activity must have it. Otherwise the error
    // would come from the creation and not from ExitSDK.
    bare->Define("Initialize", engine::JavaType::Void, {}, [](const auto&) { return engine::JavaValue(); });
    cls->SetField(InlandSdkTools::kCurrentActivityField, engine::JavaObject(bare));
    engine::JavaBridge::RegisterClass(cls);
    // Created after the new class is registered, so this component picks up the bare activity.
    InlandSdkTools* other = scene().CreateGameObject("Other")->AddComponent<InlandSdkTools>();
    try {
        other->ExitSDK();
        ADD_FAILURE() << "no error";
    } catch (const engine::JavaException& e) {
        // The error carries the SDK's name `exit`, not the bridge's ExitSDK, together with the JNI
        // signature: `()V` means no arguments and no result.
        EXPECT_NE(std::string(e.what()).find("name='exit' signature='()V'"), std::string::npos) << e.what();
    }
    // A second component does not take over as the shared instance.
    EXPECT_EQ(sdk(), &s);
}

TEST_F(SdkBridgeTest, LevelFinishSendsTheMemberEventOncePerLevelAcrossRestarts) {
    sdk()->LevelFinish(3);
    // The spelling "levelFinashMember" is what is sent, both as the event and as the prefix of its
    // value, so it has to match letter for letter.
    const std::vector<SdkCall> first = {{"finishLevel", {"level_3"}},
                                        {"CustomEventMap", {"Level", "LevelFinish", "level_3"}},
                                        {"CustomEventMap", {"Level", "levelFinashMember", "levelFinashMember_3"}}};
    // The calls made while the bridge was created come earlier in the record, so only the last
    // three belong to LevelFinish.
    std::vector<SdkCall> calls(rec().calls().end() - 3, rec().calls().end());
    EXPECT_EQ(calls, first);

    // A restart of the game: the stored flag survives it.
    engine_.reset();
    // Closing the store and opening the same file again means the flag has to come from disk, not
    // from memory.
    engine::PreferencesStore::CloseInstance();
    engine::PreferencesStore::Open(dir_ / "prefs.db");
    engine_ = std::make_unique<engine::Engine>(true);
    SdkSimulator::AttachTo(*engine_);
    // The new engine starts with a new scene, so the object is created again. The fixture's `gm`
    // belongs to the old scene and is not used below.
    scene().CreateGameObject("Game Manager");
    rec().ClearCalls();
    sdk()->LevelFinish(3);
    // The special level 3 shares its number with the normal one finished before the restart. It
    // still sends its own finishLevel, but the member event for 3 stays at zero.
    sdk()->LevelFinish(3, true);
    sdk()->LevelFinish(4);
    EXPECT_EQ(Count("CustomEventMap", {"Level", "levelFinashMember", "levelFinashMember_3"}), 0);
    // Level 4 was not finished before the restart, so its member event goes out, which shows that
    // the flag is held per level.
    EXPECT_EQ(Count("CustomEventMap", {"Level", "levelFinashMember", "levelFinashMember_4"}), 1);
    EXPECT_EQ(Count("finishLevel", {"specialLevel_3"}), 1);
}

TEST_F(SdkBridgeTest, TheRatingCallbackRunsOnceAndOnlyForAPendingRequest) {
    int rated = 0;
    // No request pending: the callback only logs.
    sdk()->GotoMarketCallBack("");
    EXPECT_TRUE(Logged("评价回调处理"));

    sdk()->GotoMarket([&] { ++rated; });
    EXPECT_TRUE(sdk()->IsGotoMarket);
    EXPECT_EQ(Count("gotoMarket", {}), 1);
    ASSERT_TRUE(sim().overlay().dialogShowing());
    // Showing the dialog is not an answer yet: the callback waits for the button.
    EXPECT_EQ(rated, 0);
    Press("Dialog/Panel/btn_0");  // back to the game
    engine_->RunFrames(2);
    EXPECT_EQ(rated, 1);
    EXPECT_FALSE(sdk()->IsGotoMarket);

    // Sends the message by object and method name, as the Java side does. The earlier answer used
    // the request up, so the count stays at 1.
    engine::JavaBridge::SendMessage("InlandSdk", "GotoMarketCallBack", "again");
    engine_->RunFrames(1);
    EXPECT_EQ(rated, 1);

    // A second request before the answer replaces the callback.
    int second = 0;
    sdk()->GotoMarket([&] { ++rated; });
    sdk()->GotoMarket([&] { ++second; });
    Press("Dialog/Panel/btn_0");
    engine_->RunFrames(2);
    // Still 1 from the first request: the replaced callback is dropped, not queued behind the new
    // one.
    EXPECT_EQ(rated, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(SdkBridgeTest, AnalyticsFamiliesSendTheirPrefixedValueAndLog) {
    struct Family {
        // A member pointer lets one loop drive the whole table, so a family added here needs this
        // same signature.
        void (InlandSdkTools::*op)(const std::string&);
        const char* eventId;
        // The prefix, a comma and the key without a space: "k" becomes "Market,k". pageClick is
        // the row whose prefix, "Click", differs from its event id.
        const char* value;
    };
    const Family families[] = {
        {&InlandSdkTools::pageClickEventMap, "pageClick", "Click,k"},
        {&InlandSdkTools::marketEventMap, "Market", "Market,k"},
        {&InlandSdkTools::missionEventMap, "Mission", "Mission,k"},
        {&InlandSdkTools::soloEventMap, "Solo", "Solo,k"},
        {&InlandSdkTools::pvpEventMap, "PVP", "PVP,k"},
        {&InlandSdkTools::adVideoEventMap, "AD_Video", "AD_Video,k"},
        {&InlandSdkTools::skillselectEventMap, "skillselect", "skillselect,k"},
        {&InlandSdkTools::skillupEventMap, "skillup", "skillup,k"},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.eventId);
        (sdk()->*f.op)("k");
        // The five empty strings are the unused parameters of CustomEventObject, which are sent
        // all the same.
        EXPECT_EQ(Count("CustomEventObject", {f.eventId, f.value, "", "", "", "", ""}), 1);
        // The log line joins the event id and the bare key with a comma and a space, unlike the
        // value that is sent.
        EXPECT_TRUE(Logged(std::string("新版统计：") + f.eventId + ", k"));
    }
}

TEST_F(SdkBridgeTest, NicknameChecksKeepTheFirstHandlerAndTheAnswerIsLogged) {
    int first = 0, second = 0;
    sdk()->SensitiveWordsCheckNickName("小明", [&](const std::string&, bool) { ++first; });
    sdk()->SensitiveWordsCheckNickName("小明", [&](const std::string&, bool) { ++second; });
    // Both requests reach the SDK, although the dictionary, keyed by nickname, holds a single
    // handler for them.
    EXPECT_EQ(Count("sensitiveWordsCheckNickName", {"小明"}), 2);
    ASSERT_EQ(sdk()->CheckNickNameDic.size(), 1u);
    // The handler is called by hand before a frame has run, so these counts do not depend on the
    // SDK's answer, whose log line is checked after the next frame.
    sdk()->CheckNickNameDic.at("小明")("小明", true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    engine_->RunFrames(1);
    EXPECT_TRUE(Logged("文字判断成功小明"));
}

TEST_F(SdkBridgeTest, StandardTimeConvertsMillisecondsSinceTheEpoch) {
    struct TimeCase {
        int64_t millis;
        uint64_t seconds;
    };
    // Part seconds are cut off, not rounded: 1,999 ms gives 1. 86,400,000 ms is one day, 86,400 s.
    const TimeCase cases[] = {{0, 0}, {86'400'000, 86400}, {1'999, 1}, {1'700'000'000'123, 1'700'000'000}};
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.millis);
        // Checks the two conversions as a pair, so the form of the value between them is not fixed
        // by this test.
        EXPECT_EQ(InlandSdkTools::GetDateTime(InlandSdkTools::dtVal2Bcd(c.millis)), c.seconds);
    }
    sdk()->GetStandardTime();
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The clock is read after the SDK's answer, so the two may differ a little; five seconds are
    // allowed.
    EXPECT_NEAR(static_cast<double>(InlandSdkTools::GetDateTime(sdk()->curdateTime)), static_cast<double>(now.count()), 5.0);
}

TEST_F(SdkBridgeTest, NativeAdCallbacksRaiseTheAdManagersEvents) {
    // One list for all four events, so the final comparison checks their order as well as their
    // content.
    std::vector<std::string> seen;
    ads()->eventNativeVideoOnLoadCallBack.AddListener([&] { seen.push_back("loaded"); }, gm);
    ads()->eventNativeShowCallBack.AddListener([&](const std::string& m) { seen.push_back("show " + m); }, gm);
    ads()->eventNativeCloseCallBack.AddListener([&](const std::string& m) { seen.push_back("close " + m); }, gm);
    // Expected to stay silent: a failure would add an "error" entry and break the comparison at
    // the end.
    ads()->eventNativeVideoLoadFailed.AddListener([&](const std::string& m) { seen.push_back("error " + m); }, gm);
    ads()->loadNative();
    engine_->RunFrames(1);
    ads()->loadAndShowNativeAd(NativeAdType::successNative, 0, 0, 100, 50);
    ads()->closeNativeAd();
    engine_->RunFrames(1);
    // The show event carries the ad type's name, while the close event carries "closed".
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "show successNative", "close closed"}));
}

}  // namespace
}  // namespace sdktest
