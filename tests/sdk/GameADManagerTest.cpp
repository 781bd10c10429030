#include "sdk/GameADManager.h"

#include <map>

#include "core/UIManager.h"
#include "progress/PlayerData.h"
#include "SdkFixture.h"

namespace sdktest {
namespace {

// A screen that pays out for its own rewarded-video scene only.
class RewardScreen : public engine::Component {
    CUPDROP_COMPONENT(RewardScreen)
public:
    std::string sceneName;
    std::vector<std::string> paid;
    // Both screens listen to the same event, so each one hears every completion and has to filter
    // by scene name itself.
    void Subscribe(GameADManager* ads) { ads->eventAwardVideoCallBack.Add(this, &RewardScreen::AwardVideoCallBack); }
    void AwardVideoCallBack(const std::string& scene) {
        if (scene == sceneName) paid.push_back(scene);
    }
};

class GameADManagerTest : public SdkSimTest {
protected:
    // The base set-up has to run first, because the scene and ad manager used below come from it.
    // The failure event is static, and its listener collects scene names for the tests to compare.
    void SetUp() override {
        SdkSimTest::SetUp();
        gacha = AddScreen("Gacha", "gacha");
        shop = AddScreen("Shop", "shopGetCoin");
        GameADManager::eventAwardVideoFailed.AddListener([this](const std::string& s) { failed.push_back(s); }, gm);
    }

    RewardScreen* AddScreen(const char* name, const char* sceneName) {
        RewardScreen* s = scene().CreateGameObject(name)->AddComponent<RewardScreen>();
        s->sceneName = sceneName;
        s->Subscribe(ads());
        return s;
    }

    // A video is loaded once the SDK's load time has passed.
    void InitializeAndLoad() {
        ads()->Initialize();
        // The extra 0.1 s carries the clock past the load time, so the readiness check does not
        // sit right on the edge.
        engine_->RunFor(static_cast<float>(sim().ConfigNumber("videoLoadSeconds")) + 0.1f);
        ASSERT_TRUE(ads()->HasAwardVideoAD("gacha"));
    }
    void WatchToTheEnd() { engine_->RunFor(static_cast<float>(sim().ConfigNumber("videoSeconds")) + 0.2f); }

    RewardScreen* gacha = nullptr;
    RewardScreen* shop = nullptr;
    std::vector<std::string> failed;
};

TEST_F(GameADManagerTest, ACompletedVideoPaysOnlyTheScreenThatAskedForIt) {
    InitializeAndLoad();
    ads()->PlayAwardVideo("gacha");
    EXPECT_EQ(ads()->curShowRewardVideoScene, "gacha");
    EXPECT_EQ(Count("loadAndShowRewardVideoAD", {"gacha"}), 1);
    EXPECT_TRUE(sim().VideoShowing());
    // No video can start while one is showing.
    EXPECT_FALSE(ads()->HasAwardVideoAD("shopGetCoin"));
    // Starting a video pays nothing; the reward waits for its completion.
    EXPECT_TRUE(gacha->paid.empty());

    WatchToTheEnd();
    EXPECT_FALSE(sim().VideoShowing());
    EXPECT_EQ(gacha->paid, std::vector<std::string>{"gacha"});
    EXPECT_TRUE(shop->paid.empty());
    EXPECT_TRUE(failed.empty());
    // Completion is also reported to analytics, under a name made of "AD_Finish_" and the scene.
    EXPECT_EQ(Count("CustomEvent", {"AD_Finish_gacha"}), 1);

    // The next video loads after the last one closed.
    EXPECT_FALSE(ads()->HasAwardVideoAD("shopGetCoin"));
    // The readiness check just above fails and this wait makes the next one pass, so loading
    // restarts on close and takes time.
    engine_->RunFor(1.1f);
    EXPECT_TRUE(ads()->HasAwardVideoAD("shopGetCoin"));
}

// One way for a video to end without a reward. failedRaised tells whether the failure event is
// expected: an answer of failure or an early close raises it, while a video the SDK never answers
// stays silent, even when closed early.
struct EndCase {
    const char* name;
    SdkSimulator::VideoAnswer answer;
    bool closeEarly;
    bool failedRaised;
};

TEST_F(GameADManagerTest, AFailedOrUnansweredVideoPaysNobody) {
    const EndCase cases[] = {
        {"the SDK reports failure", SdkSimulator::VideoAnswer::Fail, false, true},
        {"the player closes it early", SdkSimulator::VideoAnswer::Complete, true, true},
        {"the SDK never answers", SdkSimulator::VideoAnswer::Hang, false, false},
        {"never answered, closed early", SdkSimulator::VideoAnswer::Hang, true, false},
    };
    InitializeAndLoad();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        failed.clear();
        // Makes a video available at once for each case, so no case depends on the previous one's
        // reload.
        sim().ForceVideoReady(true);
        sim().SetNextVideoAnswer(c.answer);
        ads()->PlayAwardVideo("gacha");
        ASSERT_TRUE(sim().VideoShowing());
        if (c.closeEarly) {
            // One second in, the video is still running, so the close button interrupts it instead
            // of following its end.
            engine_->RunFor(1.0f);
            Press("RewardVideo/btn_close");
            engine_->RunFrames(2);
        } else {
            WatchToTheEnd();
        }
        // Leaves ample time for a late answer, so that a reward or failure arriving after the end
        // would still be caught.
        engine_->RunFor(10.0f);
        EXPECT_FALSE(sim().VideoShowing());
        EXPECT_TRUE(gacha->paid.empty());
        EXPECT_TRUE(shop->paid.empty());
        EXPECT_EQ(failed, c.failedRaised ? std::vector<std::string>{"gacha"} : std::vector<std::string>{});
        // No completion event reaches analytics in any of these cases.
        EXPECT_EQ(CountOf("CustomEvent"), 0);
        // The scene is remembered until the next request.
        EXPECT_EQ(ads()->curShowRewardVideoScene, "gacha");
    }
}

TEST_F(GameADManagerTest, TheSdkStringIsIgnoredAndTheRememberedSceneCompletes) {
    InitializeAndLoad();
    // Before any request the remembered scene is empty.
    engine::JavaBridge::SendMessage("InlandSdk", "ShowAwardVideoCallBack", "gacha");
    engine_->RunFrames(1);
    EXPECT_TRUE(gacha->paid.empty());
    // With no scene remembered, the event name is the bare prefix. The "gacha" sent by the SDK
    // appears neither in the event nor as a payment.
    EXPECT_EQ(Count("CustomEvent", {"AD_Finish_"}), 1);

    // The simulator is told never to answer, so the message sent by hand is the only thing that
    // can complete this video.
    sim().SetNextVideoAnswer(SdkSimulator::VideoAnswer::Hang);
    ads()->PlayAwardVideo("shopGetCoin");
    engine::JavaBridge::SendMessage("InlandSdk", "ShowAwardVideoCallBack", "gacha");
    engine_->RunFrames(1);
    EXPECT_EQ(shop->paid, std::vector<std::string>{"shopGetCoin"});
    EXPECT_TRUE(gacha->paid.empty());
}

TEST_F(GameADManagerTest, NoVideoIsRequestedWhenNoneIsReadyOrAdsAreLeftOut) {
    InitializeAndLoad();
    sim().ForceVideoReady(false);
    ads()->PlayAwardVideo("gacha");
    EXPECT_EQ(CountOf("loadAndShowRewardVideoAD"), 0);
    // Readiness is checked before the scene is stored, so a refused request leaves it empty. The
    // case below differs: there the scene is stored first and the ad check then stops the showing.
    EXPECT_EQ(ads()->curShowRewardVideoScene, "");

    // Ready but the build carries no ads: the scene is remembered, nothing is shown.
    sim().ForceVideoReady(true);
    SdkSimulator::SetNoAds(true);
    ads()->PlayAwardVideo("gacha");
    EXPECT_EQ(ads()->curShowRewardVideoScene, "gacha");
    EXPECT_EQ(CountOf("loadAndShowRewardVideoAD"), 0);
    EXPECT_FALSE(sim().VideoShowing());
}

TEST_F(GameADManagerTest, TheEditorShortcutCompletesAtOnceWithoutTheSdk) {
    // The flag is static and would carry over into later tests, so it is switched off right after
    // the call.
    GameADManager::s_CompleteVideosAtOnce = true;
    // With no video ready, the payment below shows that the shortcut does not depend on readiness.
    sim().ForceVideoReady(false);
    ads()->PlayAwardVideo("shopGetCoin");
    GameADManager::s_CompleteVideosAtOnce = false;
    EXPECT_EQ(shop->paid, std::vector<std::string>{"shopGetCoin"});
    EXPECT_EQ(Count("CustomEvent", {"AD_Finish_shopGetCoin"}), 1);
    EXPECT_EQ(CountOf("loadAndShowRewardVideoAD"), 0);
}

// Interstitial videos

int RestartVideos() { return SdkRecorder::Instance().Count("loadAndShowInterstitialVideoAd", {"restarGame"}); }

TEST_F(GameADManagerTest, RestartVideosFollowTheConfiguredPeriod) {
    // Maps the configured period to the restarts, out of nine, that should show a video. A period
    // of 3 gives 3, 6 and 9, while 0 behaves like 1 and shows one at every restart.
    const std::map<int, std::vector<int>> cases = {
        {3, {3, 6, 9}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, {2, 4, 6, 8}},
    };
    for (const auto& [n, expected] : cases) {
        SCOPED_TRACE("key_restarCount " + std::to_string(n));
        // Starts the count afresh for each period; a leftover count would shift which restarts
        // show a video.
        ads()->failCount = 0;
        sim().SetConfig("key_restarCount", n);
        std::vector<int> shown;
        for (int restart = 1; restart <= 9; ++restart) {
            // The recorder keeps adding up over all cases, so a showing is detected by the count
            // growing across this one call.
            int before = RestartVideos();
            ads()->ShowInterstitialVideoAd(InterstitialVideoAdType::restarGame);
            if (RestartVideos() > before) shown.push_back(restart);
        }
        EXPECT_EQ(shown, expected);
    }
    EXPECT_TRUE(Logged("ShowInterstitialVideoAd：restarGame"));
}

// The completed-level counts at whose level start a default video plays,
// for level starts at counts 0..10 in order.
std::vector<int> DefaultVideoCounts(GameADManager* ads, engine::PreferencesStore& prefs) {
    std::vector<int> shown;
    for (int level = 0; level <= 10; ++level) {
        // The manager reads the completed-level count from the preferences, so writing it here
        // stands for reaching that level.
        prefs.SetInt(PlayerData::key_CurCountLevel, level);
        int before = SdkRecorder::Instance().Count("loadAndShowInterstitialVideoAd", {"defaultVideo"});
        ads->ShowInterstitialVideoAd(InterstitialVideoAdType::defaultVideo);
        // Asking again at the same count does nothing.
        ads->ShowInterstitialVideoAd(InterstitialVideoAdType::defaultVideo);
        if (SdkRecorder::Instance().Count("loadAndShowInterstitialVideoAd", {"defaultVideo"}) > before)
            shown.push_back(level);
    }
    return shown;
}

// Two config values and the level counts at which a video is then expected.
struct DefaultCase {
    int fstVideo;
    int interstialVideo;
    std::vector<int> shownAt;
};

TEST_F(GameADManagerTest, DefaultVideosFollowTheFirstMarkAndThePeriod) {
    // With 0 and 3 the first video comes at count 1, and the period runs on from there: 4, 7, 10.
    // With 1 and 1 there is already a video at count 1, so the first showing is not simply
    // fstVideo plus one.
    const DefaultCase cases[] = {
        // Fresh install: nothing at the first start (both 0), a video at the next.
        {0, 3, {1, 4, 7, 10}},
        {2, 3, {3, 6, 9}},
        {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // A period of 0: only the first mark, no division by zero.
        {2, 0, {3}},
        {0, 0, {1}},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE("fstVideo " + std::to_string(c.fstVideo) + ", interstialVideo " + std::to_string(c.interstialVideo));
        // Clears the level stored for the last default video; otherwise a case would start from
        // where the previous one ended and its early counts would not show.
        prefs().SetInt(PlayerData::key_defaultVideoLv, 0);
        sim().SetConfig("fstVideo", c.fstVideo);
        sim().SetConfig("interstialVideo", c.interstialVideo);
        EXPECT_EQ(DefaultVideoCounts(ads(), prefs()), c.shownAt);
    }
}

TEST_F(GameADManagerTest, ScreenReasonsAlwaysShowAndRecordTheTime) {
    // Moves the clock off zero, so the time stored below can be told from a value that was never
    // written.
    engine_->RunFor(2.0f);
    for (InterstitialVideoAdType t : {InterstitialVideoAdType::skinShopGiveUpVideo, InterstitialVideoAdType::freeSkinHomeVideo,
                                      InterstitialVideoAdType::gachaHomeVideo, InterstitialVideoAdType::luckyGiftGiveUpVideo}) {
        // Two calls in a row must both show: these reasons have no period and no minimum gap.
        ads()->ShowInterstitialVideoAd(t);
        ads()->ShowInterstitialVideoAd(t);
        EXPECT_EQ(Count("loadAndShowInterstitialVideoAd", {ToString(t)}), 2) << ToString(t);
    }
    EXPECT_TRUE(sim().overlay().interstitialShowing());
    EXPECT_NEAR(prefs().GetFloat(PlayerData::key_InterstitialVideoAdTime), 2.0f, 0.05f);

    // Without ads nothing is shown, whatever the reason.
    rec().ClearCalls();
    SdkSimulator::SetNoAds(true);
    // A period of 0 would show a video at every restart, so the silence below can only come from
    // the missing ads.
    sim().SetConfig("key_restarCount", 0);
    ads()->ShowInterstitialVideoAd(InterstitialVideoAdType::restarGame);
    ads()->ShowInterstitialVideoAd(InterstitialVideoAdType::gachaHomeVideo);
    EXPECT_EQ(CountOf("loadAndShowInterstitialVideoAd"), 0);
}

// Banner cycle

TEST_F(GameADManagerTest, TheBannerShows25SecondsAndHides5) {
    ads()->Initialize();
    const std::vector<SdkCall> preload = {{"loadRewardVideo", {}}, {"loadNative", {}}, {"loadInterstitial", {}},
                                          {"loadInterstitialVideoAd", {}}, {"openBannerADBottom", {"main"}}};
    std::vector<SdkCall> calls = rec().calls();
    // Drops the set-up calls that are not part of the preload; what remains must match the list
    // exactly, order included.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const SdkCall& c) { return c.method == "Initialize" || c.method == "includeAD"; }),
                calls.end());
    EXPECT_EQ(calls, preload);
    EXPECT_TRUE(sim().overlay().bannerShown());

    auto opens = [&] { return Count("openBannerADBottom", {"main"}); };
    auto closes = [&] { return Count("closeBannerAD", {}); };
    engine_->RunFor(24.9f);
    EXPECT_EQ(closes(), 0);
    engine_->RunFor(0.2f);  // 25.1 s
    EXPECT_EQ(closes(), 1);
    EXPECT_FALSE(sim().overlay().bannerShown());
    engine_->RunFor(4.8f);  // 29.9 s
    EXPECT_EQ(opens(), 1);
    engine_->RunFor(0.2f);  // 30.1 s
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(sim().overlay().bannerShown());

    // Bought off: hidden only until the cycle's next show.
    ads()->BuyCloseAD();
    // Closing takes effect at once, at 30.1 s, but leaves the timers running. That is why the
    // cycle sends its own close at 55 s, on a banner already hidden, and opens it again at 60 s.
    EXPECT_EQ(closes(), 2);
    EXPECT_FALSE(sim().overlay().bannerShown());
    engine_->RunFor(25.0f);  // 55.1 s: the cycle's own hide
    EXPECT_EQ(closes(), 3);
    engine_->RunFor(5.0f);  // 60.1 s
    EXPECT_EQ(opens(), 3);
    EXPECT_TRUE(sim().overlay().bannerShown());
}

TEST_F(GameADManagerTest, AScreenChangeDuringTheGapBringsTheBannerBackAtOnce) {
    ads()->Initialize();
    auto opens = [&] { return Count("openBannerADBottom", {"main"}); };
    // During a showing started by ShowBannerAd, a screen change does nothing.
    UIManager::eventUpdateChangeUI.Invoke();
    EXPECT_EQ(opens(), 1);
    // The banner hid at 25 s and is due back at 30 s, so 26 s lies inside the gap.
    engine_->RunFor(26.0f);  // in the gap
    UIManager::eventUpdateChangeUI.Invoke();
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(sim().overlay().bannerShown());
    // A new 25 s showing: the old gap's show timer was cancelled.
    engine_->RunFor(24.8f);
    // The banner came back at 26 s and so hides at 51 s; at 50.8 s only the first close has been
    // sent. An old timer still alive would have opened it a third time at 30 s.
    EXPECT_EQ(Count("closeBannerAD", {}), 1);
    EXPECT_EQ(opens(), 2);
    engine_->RunFor(0.4f);
    EXPECT_EQ(Count("closeBannerAD", {}), 2);

    // Stopping the cycle: nothing comes back.
    ads()->HideBannerAd();
    // Stopping the cycle is also written to the preferences, not just held in memory.
    EXPECT_EQ(prefs().GetInt("AutoCloseBanner"), 1);
    // Longer than a full 30 s cycle, so any timer left running would have opened the banner by
    // now.
    engine_->RunFor(40.0f);
    EXPECT_EQ(opens(), 2);
    EXPECT_FALSE(sim().overlay().bannerShown());
}

TEST_F(GameADManagerTest, WithoutAPhonePlayerNothingIsPreloaded) {
    // Has to be set before Initialize, which sends the preload calls and opens the first banner
    // itself.
    engine::JavaBridge::SetPhonePlayer(false);
    ads()->Initialize();
    EXPECT_EQ(CountOf("loadRewardVideo"), 0);
    EXPECT_EQ(CountOf("openBannerADBottom"), 0);
}

}  // namespace
}  // namespace sdktest
