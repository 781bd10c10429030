/*
 * Decides when an ad may appear and passes the request to InlandSdkTools, whose answers come back
 * here and go out as events. Initialize preloads the ads, starts the banner and then runs a
 * one-second countdown for the coin video. A rewarded video is tied to its screen by
 * curShowRewardVideoScene, set before the SDK is asked. The banner alternates between ShowBanner
 * and HideBanner, each putting the other on the scheduler, with bannerstate guarding against a
 * second start. Interstitial videos keep their counts in failCount and in the preferences.
 */
#include "sdk/GameADManager.h"

#include "core/Scheduler.h"
#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/PreferencesStore.h"
#include "progress/PlayerData.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/PurchaserManager.h"
#include "sdk/RemoteConfig.h"

namespace {

InlandSdkTools* Sdk() { return InlandSdkTools::instance(); }

engine::PreferencesStore& Prefs() { return engine::PreferencesStore::Instance(); }

}  // namespace

void GameADManager::Reflect(engine::TypeBuilder<GameADManager>& t) {
    t.Field("curShowRewardVideoScene", &GameADManager::curShowRewardVideoScene)
        .Field("bannerstate", &GameADManager::bannerstate)
        .Field("failCount", &GameADManager::failCount);
}

GameADManager* GameADManager::instance() {
    if (!m_Instance) {
        if (engine::Scene* scene = engine::Scene::Active()) {
            if (engine::GameObject* holder = scene->Find(InlandSdkTools::kParentName)) {
                GameADManager* created = holder->AddComponent<GameADManager>();
                // Awake may have recorded the component during AddComponent; an instance already
                // recorded stays.
                if (!m_Instance) m_Instance = created;
            }
        }
    }
    return m_Instance.Get();
}

void GameADManager::Awake() {
    if (!m_Instance) m_Instance = this;
}

// While enabled, a UI change event calls ShowBannerAd through the handler. OnDisable must remove
// the same binding, so that a disabled manager gets no more calls.
void GameADManager::OnEnable() { UIManager::eventUpdateChangeUI.Add(this, &GameADManager::Purchaser_eventUpdateBanner); }

void GameADManager::OnDisable() {
    UIManager::eventUpdateChangeUI.Remove(this, &GameADManager::Purchaser_eventUpdateBanner);
}

void GameADManager::OnDestroy() {
    // The scheduler lives for the process: timers bound to a destroyed manager are dropped when due anyway,
    // but a later manager must not find them pending and skip its own.
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &GameADManager::ShowBanner));
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &GameADManager::HideBanner));
}

// Without the SDK object both queries answer false, so callers that test IncludeAD first may use
// Sdk() without a null test.
bool GameADManager::IncludeAD() const { return Sdk() && Sdk()->IncludeAD(); }
bool GameADManager::IncentiveAd() const { return Sdk() && Sdk()->ShowState("incentive_ad_2"); }

int32_t GameADManager::AwardADWaitTime() const {
    PlayerData* data = PlayerData::Instance();
    return data ? data->GetCoinAdNeedTime() : 0;
}

// Call once: each call starts another endless countdown loop.
void GameADManager::Initialize() {
    IniAds(false);
    StartCoroutine(AwardADCountDown());
}

void GameADManager::IniAds(bool) {
    if (!engine::JavaBridge::IsPhonePlayer()) return;
    InlandSdkTools* sdk = Sdk();
    if (!sdk) return;
    sdk->loadRewardVideo();
    sdk->loadNative();
    sdk->loadInterstitial();
    sdk->loadInterstitialVideoAd();
    ShowBannerAd();
}

engine::Coroutine GameADManager::AwardADCountDown() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(1.0f);
        // With no wait left the tick does nothing, but the loop goes on, so a wait set later is
        // picked up within about a second.
        if (AwardADWaitTime() >= 1) {
            if (PlayerData* data = PlayerData::Instance()) data->UpdateNeedTime();
            eventAwardADCountDown.Invoke();
        }
    }
}

// Rewarded videos

bool GameADManager::HasAwardVideoAD(const std::string&) const { return Sdk() && Sdk()->isReadyRewardVideo(); }

void GameADManager::PlayAwardVideo(const std::string& scene) {
    // This path does not touch curShowRewardVideoScene; the scene goes straight to the
    // subscribers.
    if (s_CompleteVideosAtOnce) {
        ShowAwardVideoCallBack(scene);
        return;
    }
    // With no video ready the call ends here and neither the completion nor the failure event
    // fires.
    if (!HasAwardVideoAD(scene)) return;
    // Stored before the SDK is asked, because its answer is matched to a screen by this field
    // alone.
    curShowRewardVideoScene = scene;
    ShowAwardVideo(scene);
}

void GameADManager::ShowAwardVideo(const std::string& scene) {
    if (IncludeAD()) Sdk()->LoadAndShowRewardVideoAD(scene);
}

void GameADManager::ShowAwardVideoCallBack(const std::string& scene) {
    // The analytics event goes out before the subscribers run. For the scene "skinShop" it is
    // "AD_Finish_skinShop".
    if (InlandSdkTools* sdk = Sdk()) sdk->CustomEvent("AD_Finish_" + scene);
    eventAwardVideoCallBack.Invoke(scene);
}

void GameADManager::ShowAwardVideoFailedCallBack(const std::string& scene) { eventAwardVideoFailed.Invoke(scene); }

// Interstitial videos

void GameADManager::ShowInterstitialVideoAd(InterstitialVideoAdType type) {
    if (!IncludeAD()) return;
    InlandSdkTools* sdk = Sdk();
    switch (type) {
        case InterstitialVideoAdType::skinShopGiveUpVideo:
        case InterstitialVideoAdType::freeSkinHomeVideo:
        case InterstitialVideoAdType::gachaHomeVideo:
        case InterstitialVideoAdType::luckyGiftGiveUpVideo:
            break;
        case InterstitialVideoAdType::restarGame: {
            int32_t n = remote_config::Int(sdk, "key_restarCount");
            // With key_restarCount at 3 the threshold is 2: two calls only raise failCount to 1
            // and 2, the third resets it to 0 and shows a video. Values 0 and 1 both give
            // threshold 0, so each call shows one.
            int32_t threshold = n == 0 ? 0 : n - 1;
            if (failCount < threshold) {
                ++failCount;
                return;
            }
            failCount = 0;
            break;
        }
        case InterstitialVideoAdType::defaultVideo: {
            engine::PreferencesStore& prefs = Prefs();
            int32_t prev = prefs.GetInt(PlayerData::key_defaultVideoLv);
            int32_t level = prefs.GetInt(PlayerData::key_CurCountLevel);
            // At most one attempt per level: a repeated call on the same level stops here.
            if (prev == level) return;
            // The new mark is saved even when no video follows. The test below uses prev, the mark
            // read before this write, and not the current level.
            prefs.SetInt(PlayerData::key_defaultVideoLv, level);
            // With fstVideo 3 and interstialVideo 2, the marks 3, 5 and 7 show a video and 4 does
            // not: (5 - 3) % 2 is 0, (4 - 3) % 2 is 1.
            int32_t first = remote_config::Int(sdk, "fstVideo");
            int32_t period = remote_config::Int(sdk, "interstialVideo");
            // A period of 0 means no periodic videos, only the one at the first mark.
            // In 64 bits: a stored mark far below the first does not overflow.
            bool show = prev == first || (period != 0 && (int64_t{prev} - first) % period == 0);
            if (!show) return;
            break;
        }
        default:
            return;
    }
    std::string reason = ::ToString(type);
    spdlog::error("ShowInterstitialVideoAd：{}", reason);
    sdk->LoadAndShowInterstitialVideoAd(reason);
    Prefs().SetFloat(PlayerData::key_InterstitialVideoAdTime, engine::Time::time());
}

void GameADManager::ShowInterstitial(const std::string& reason) {
    // The paid total is consulted here, but not for interstitial videos or the banner.
    if (IncludeAD() && !NoAds()) Sdk()->LoadAndShowInterstitial(reason);
}

bool GameADManager::NoAds() const {
    PurchaserManager& purchases = PurchaserManager::instance();
    return purchases.GetAllMonetary() >= PurchaserManager::NOAD_MONETARY();
}

// Banner cycle

void GameADManager::ShowBannerAd(const std::string&, bool) {
    // A show still waiting on the scheduler is dropped, since the banner is shown now.
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &GameADManager::ShowBanner));
    ShowBanner();
    // Set after the call: ShowBanner returns at once while bannerstate is true.
    bannerstate = true;
}

void GameADManager::ShowBanner() {
    if (bannerstate) return;
    spdlog::info("showBanner{}", engine::Time::time());
    if (InlandSdkTools* sdk = Sdk()) sdk->ShowBannerAd("main", true);
    Scheduler::Instance().AddTimer(kBannerShowSeconds, false,
                                   Scheduler::OnScheduler::Bind(this, &GameADManager::HideBanner));
}

void GameADManager::HideBanner() {
    // Cleared so that the show booked below passes the test in ShowBanner.
    bannerstate = false;
    spdlog::info("hide{}", engine::Time::time());
    if (InlandSdkTools* sdk = Sdk()) sdk->HideBannerAd();
    Scheduler::Instance().AddTimer(kBannerHideSeconds, false,
                                   Scheduler::OnScheduler::Bind(this, &GameADManager::ShowBanner));
}

void GameADManager::HideBannerAd() {
    Prefs().SetInt("AutoCloseBanner", 1);
    if (InlandSdkTools* sdk = Sdk()) sdk->HideBannerAd();
    // Both timers must go: a pending one would carry the cycle on and bring the banner back.
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &GameADManager::ShowBanner));
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &GameADManager::HideBanner));
    bannerstate = false;
}

void GameADManager::BuyCloseAD() {
    // The timers stay, unlike in HideBannerAd, so the cycle goes on.
    if (InlandSdkTools* sdk = Sdk()) sdk->HideBannerAd();
}

// Native ads

void GameADManager::loadNative() { Sdk()->loadNative(); }
bool GameADManager::isReadyNative(NativeAdType) { return Sdk()->isReadyNative(); }
void GameADManager::loadAndShowNativeAd(NativeAdType type, int32_t x, int32_t y, int32_t w, int32_t h) {
    Sdk()->loadAndShowNativeAd(::ToString(type), x, y, w, h);
}
void GameADManager::showNativeAd(NativeAdType type, int32_t x, int32_t y, int32_t w, int32_t h) {
    Sdk()->ShowNativeAd(::ToString(type), x, y, w, h);
}
void GameADManager::closeNativeAd() { Sdk()->HideNativeAd(); }
void GameADManager::LoadNativeVideoCallBack() { eventNativeVideoOnLoadCallBack.Invoke(); }
void GameADManager::ShowNativeVideoCallBack(const std::string& msg) { eventNativeShowCallBack.Invoke(msg); }
void GameADManager::LoadNativeFailVideoCallBack(const std::string& msg) { eventNativeVideoLoadFailed.Invoke(msg); }
void GameADManager::CloseNativeVideoCallBack(const std::string& msg) { eventNativeCloseCallBack.Invoke(msg); }
