// InlandSdkTools: the game's one gateway to the publishing SDK (ads, purchases,
// remote configuration, analytics, account and store services). The SDK lives
// on the Java side; every operation here is an instance call on the player
// activity, by SDK method name, with the arguments in the SDK's order, and
// hands the SDK's result back unchanged. Nothing is checked or caught: a
// failing call surfaces in the caller as engine::JavaException.
//
// The SDK answers by messages to the scene object "InlandSdk" that carries
// this component; the receivers are the public ...CallBack methods below.
//
// Reached through instance(): the recorded instance, else the first one in the
// active scene, else a new "InlandSdk" object under "Game Manager"; null while
// none of these exists. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JavaBridge.h"
#include "progress/LocalDateTime.h"

struct Product;

class InlandSdkTools : public engine::Component {
    CUPDROP_COMPONENT(InlandSdkTools)
public:
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

    static InlandSdkTools* instance();

    static constexpr const char* kObjectName = "InlandSdk";
    static constexpr const char* kParentName = "Game Manager";
    // The engine's player activity class and its static field holding the running activity.
    static constexpr const char* kPlayerClass = "org.cupdrop.engine.PlayerActivity";
    static constexpr const char* kCurrentActivityField = "currentActivity";

    // Takes the instance role when it is free, then initialises the SDK.
    void Awake() override;

    // Fields, in declared order.
    engine::JavaClass jc;
    engine::JavaObject jo;  // empty until the first SDK call, then kept
    DateTime curdateTime{};
    bool IsGotoMarket = false;
    std::function<void()> RateSuccessCallback;
    std::map<std::string, std::function<void(const std::string&, bool)>> CheckNickNameDic;

    // The device's local clock (not curdateTime).
    LocalDateTime NowTime() const { return LocalDateTime::Now(); }

    // Account, policy and platform services.
    void Initialize();
    bool isSupportBindAccount();
    void BindAccount();
    void login();
    std::string GetChannelName();
    void ShowPrivacyPolicy();
    bool isAgreePolicy();
    void setIsCustomPolicy(bool isCustomPolicy);
    void setAgreePolicy(bool isAgree);
    void showUserProtocolDetail();
    void showPrivacyPolicyDetail();
    std::string getUserProtocolUrl();
    std::string getPrivacyPolicyUrl();
    bool isRealNameCertification();
    void realNameCertification();
    int32_t getAge();
    bool isSupportGameLaunchPrivilege();
    void addGameCenterLaunchListener();
    void launchGameCenter();
    bool isTestEnv();
    void LeisureGameSubject();
    // The SDK's exit flow (the device back key).
    void ExitSDK();
    void GameFourum();
    void GameRecommend();
    void Share(const std::string& sharecontent);
    void CallPhone(const std::string& phonenumber);
    bool CopyContent(const std::string& content);
    bool skipQQChat(const std::string& number);
    // Always false, whatever the SDK does.
    bool joinQQGroup(const std::string& qqgroup);
    void skipWeiChat(const std::string& content);
    void showUserCenter();
    std::string getHalcySdkVersionName();
    // Which SDK method answers the version code is not settled; this asks "getHalcySdkVersionCode".
    int32_t getHalcySdkVersionCode();
    std::string getUserID();
    bool ShowState(const std::string& key);
    bool ShowBuy();
    bool ShowMarket();

    // Purchases, gift codes, payment totals.
    // "pay" with price, id, name, description and category, in that order.
    void BuyProduct(const Product& product);
    void reportOrderComplete(const std::string& productId, bool isReOrder);
    float GetPayAmount();
    float GetNoAdAmount();
    void CheckPay();
    void UseCDKEY(const std::string& code);
    void UseCDKEY(const std::string& code, const std::string& extra);
    void GetGiftBagList(const std::string& roleid, const std::string& serverid);
    void GiveGold(const std::string& aid, int32_t num);

    // Ads.
    bool IncludeAD();
    void SetBlockAd(bool isBlockAd, bool isBlockSplashAd);
    void SetBlockAd(bool isBlockAd);
    bool ShowAdTip();
    void showSplash(const std::string& eventtype);
    void loadRewardVideo();
    bool isReadyRewardVideo();
    void ShowRewardVideoAD(const std::string& scene);
    void LoadAndShowRewardVideoAD(const std::string& scene);
    void loadInterstitial();
    bool isReadyInterstitial();
    void ShowInterstitial(const std::string& eventtype);
    void LoadAndShowInterstitial(const std::string& eventtype);
    void loadInterstitialVideoAd();
    bool isReadyInterstitialVideoAd();
    void ShowInterstitialVideoAd(const std::string& eventtype);
    void LoadAndShowInterstitialVideoAd(const std::string& eventtype);
    // `isbottom` only picks the SDK method.
    void ShowBannerAd(const std::string& eventtype = "main", bool isbottom = true);
    void HideBannerAd();
    void loadNative();
    bool isReadyNative();
    void ShowNativeAd(const std::string& eventType, int32_t x, int32_t y, int32_t w, int32_t h);
    void loadAndShowNativeAd(const std::string& eventType, int32_t x, int32_t y, int32_t w, int32_t h);
    void HideNativeAd();

    // Remote configuration (0, false, "" for an unset key), rating, nickname check, time.
    std::string GetConfigString(const std::string& key);
    int32_t GetConfigInt(const std::string& key);
    int64_t GetConfigLong(const std::string& key);
    float GetConfigFloat(const std::string& key);
    double GetConfigDouble(const std::string& key);
    bool GetConfigBoolean(const std::string& key);
    // Takes the player to the store page; `onRated` runs once when the SDK confirms.
    void GotoMarket(std::function<void()> onRated = {});
    void SensitiveWordsCheckNickName(const std::string& content, std::function<void(const std::string&, bool)> handler);
    void GetStandardTime();
    static DateTime dtVal2Bcd(int64_t dtVal);
    static uint64_t GetDateTime(DateTime dt);

    // Analytics.
    void CustomEvent(const std::string& eventid);
    void CustomEventMap(const std::string& eventid, const std::string& key, const std::string& val);
    void CustomEventMapString(const std::string& eventid, const std::string& val_str);
    void CustomEventObject(const std::string& eventid, const std::string& val_str = "", const std::string& val_int = "",
                           const std::string& val_long = "", const std::string& val_float = "",
                           const std::string& val_double = "", const std::string& val_short = "");
    void RewardBtnShow(const std::string& eventType);
    void RewardBtnClick(const std::string& eventType);
    // Level names are "level_{N}", or "specialLevel_{N}" for special levels.
    void LevelStart(int lvID, bool isSpecial = false);
    void LevelFail(int lvID, bool isSpecial = false);
    // Also sends "levelFinashMember" the first time ever for this level number.
    void LevelFinish(int lvID, bool isSpecial = false);
    // Tagged forms: CustomEventMap(param, "Start"/"Success"/"Fail", level). Pass a
    // std::string: a bare literal would pick the isSpecial forms above.
    void LevelStart(uint32_t level, const std::string& param);
    void LevelFinish(uint32_t level, const std::string& param);
    void LevelFail(uint32_t level, const std::string& param);
    void LevelStart(uint32_t, const char*) = delete;
    void LevelFinish(uint32_t, const char*) = delete;
    void LevelFail(uint32_t, const char*) = delete;
    void LevelGiveUp(const std::string& lvid);
    void OnUnlockLevel(const std::string& levelId);
    void OnUnlockStage(const std::string& stage);
    void SetPlayingGame(bool state);
    void OnRoundNum(int32_t num);
    void OnPlayerLevel(int32_t level);

    // Grouped analytics: CustomEventObject(event id, "Prefix,{key}").
    void pageClickEventMap(const std::string& key);
    void marketEventMap(const std::string& key);
    void missionEventMap(const std::string& key);
    void soloEventMap(const std::string& key);
    void pvpEventMap(const std::string& key);
    void adVideoEventMap(const std::string& key);
    void skillselectEventMap(const std::string& key);
    void skillupEventMap(const std::string& key);

    // Cash-out services do not exist in this game.
    void cashOut() {}
    void queryCashOutHistoryList() {}
    void queryCashOutOrderResult() {}
    void addOnCashOutStateListener() {}
    void showCashOutUI() {}

    // Callbacks from the SDK (messages to "InlandSdk").
    void ShowAwardVideoCallBack(const std::string& msg);
    void ShowAwardVideoFailedCallBack(const std::string& msg);
    void Native_onAdLoaded(const std::string& msg);
    void Native_onAdShow(const std::string& msg);
    void Native_onAdError(const std::string& msg);
    void Native_onAdClose(const std::string& msg);
    void OnPurchaseSuccess(const std::string& productId);
    void OnPurchaseFailed(const std::string& msg);
    void CheckPayCallBack(const std::string& productId);
    void UseRedemptionSuccess(const std::string& productId);
    void UseRedemptionFailed(const std::string& msg);
    void GotoMarketCallBack(const std::string& msg);
    void sensitiveWordsCheckNickNameCallBackSuccess(const std::string& content);
    void sensitiveWordsCheckNickNameCallBackFailed(const std::string& content);
    void ShareCallBack(const std::string& msg);

    // Makes the callbacks above receivers of the SDK's messages; once per process.
    static void RegisterMessageReceivers();

private:
    // The running activity, fetched through the player class on first use.
    const engine::JavaObject& Activity();
    void FamilyEvent(const char* eventId, const char* prefix, const std::string& key);
    static std::string LevelName(int lvID, bool isSpecial);

    static inline engine::Ref<InlandSdkTools> m_Instance;
};
