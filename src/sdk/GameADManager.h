// GameADManager: when the game shows which ad, and the rewarded-video
// protocol between the screens that pay a reward and the SDK.
//
// Rewarded videos: a screen calls PlayAwardVideo with its scene name; the SDK's
// answer comes back through the bridge, which calls ShowAwardVideoCallBack
// with the remembered scene; every subscriber of eventAwardVideoCallBack gets
// every completion and pays only for its own scene name.
// Interstitial videos follow per-reason frequency rules; the banner runs a
// 25 s on / 5 s off cycle on the scheduler from IniAds on.
//
// A component on "Game Manager", reached through instance(). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

class GameADManager : public engine::Component {
    CUPDROP_COMPONENT(GameADManager)
public:
    static void Reflect(engine::TypeBuilder<GameADManager>& t);

    // The recorded instance; else a new one added to "Game Manager"; null
    // without that object.
    static GameADManager* instance();

    static constexpr float kBannerShowSeconds = 25.0f;
    static constexpr float kBannerHideSeconds = 5.0f;

    // The editor's shortcut: a rewarded video completes at once, without the
    // SDK. No build takes it; tests switch it on.
    static inline bool s_CompleteVideosAtOnce = false;

    // Fields, in declared order.
    std::string curShowRewardVideoScene;
    static inline engine::Event<> eventAwardADCountDown;
    bool bannerstate = false;
    engine::Event<const std::string&> eventAwardVideoCallBack;
    static inline engine::Event<const std::string&> eventAwardVideoFailed;
    engine::Event<> eventNativeVideoOnLoadCallBack;
    engine::Event<const std::string&> eventNativeShowCallBack;
    engine::Event<const std::string&> eventNativeVideoLoadFailed;
    engine::Event<const std::string&> eventNativeCloseCallBack;
    int32_t failCount = 0;

    // Whether the build carries ads; whether rewarded-video offers are on
    // ("incentive_ad_2"); the coin video's wait in seconds.
    bool IncludeAD() const;
    bool IncentiveAd() const;
    int32_t AwardADWaitTime() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Ads preloading and the banner cycle, then the coin-video countdown.
    void Initialize();
    // Phone players only (the desktop with its SDK simulator counts as one).
    void IniAds(bool isgdpr);

    bool HasAwardVideoAD(const std::string& scene) const;
    void PlayAwardVideo(const std::string& scene);
    void ShowAwardVideo(const std::string& scene);
    void ShowAwardVideoCallBack(const std::string& scene);
    void ShowAwardVideoCallBack() { ShowAwardVideoCallBack(curShowRewardVideoScene); }
    void ShowAwardVideoFailedCallBack(const std::string& scene);
    void ShowAwardVideoFailedCallBack() { ShowAwardVideoFailedCallBack(curShowRewardVideoScene); }

    void ShowInterstitialVideoAd(InterstitialVideoAdType type);
    void ShowInterstitial(const std::string& reason);
    // The paid total reached the no-ads amount.
    bool NoAds() const;

    // Banner cycle. Neither argument is used.
    void ShowBannerAd(const std::string& reason = "main", bool isbottom = true);
    void HideBannerAd();
    void UpdateBannerState() { ShowBannerAd(); }
    // Hides the banner until the cycle's next show.
    void BuyCloseAD();
    // Timer callbacks of the cycle.
    void ShowBanner();
    void HideBanner();

    // Native ads (nothing in the game places one).
    void loadNative();
    bool isReadyNative(NativeAdType type);
    void loadAndShowNativeAd(NativeAdType type, int32_t x, int32_t y, int32_t w, int32_t h);
    void showNativeAd(NativeAdType type, int32_t x, int32_t y, int32_t w, int32_t h);
    void closeNativeAd();
    void LoadNativeVideoCallBack();
    void ShowNativeVideoCallBack(const std::string& msg);
    void LoadNativeFailVideoCallBack(const std::string& msg);
    void CloseNativeVideoCallBack(const std::string& msg);

    void Purchaser_eventUpdateBanner() { UpdateBannerState(); }

private:
    engine::Coroutine AwardADCountDown();

    static inline engine::Ref<GameADManager> m_Instance;
};
