/*
 * Carries calls between the game and the Java side of the platform SDK. Outgoing calls go through
 * Activity(), which finds the Java activity on first use and keeps it in jo; each wrapper then
 * names a Java method and passes its arguments on. Answers that come later arrive as named
 * messages, bound to methods of this class by RegisterMessageReceivers. Ad answers are handed to
 * GameADManager and purchase answers to PurchaserManager, while the rating answer is matched here
 * with the callback kept by GotoMarket. Awake registers the receivers first and then initialises
 * the SDK.
 */
#include "sdk/InlandSdkTools.h"

#include <mutex>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferencesStore.h"
#include "sdk/GameADManager.h"
#include "sdk/Product.h"
#include "sdk/PurchaserManager.h"
#include "sdk/SdkRecorder.h"

using engine::JavaObject;

// Looks in three places in turn: the recorded instance, a component already in the active scene,
// then a new child object under kParentName. Returns null when there is no active scene or no such
// parent, so callers have to test the result.
InlandSdkTools* InlandSdkTools::instance() {
    if (!m_Instance) {
        engine::Scene* scene = engine::Scene::Active();
        if (scene) {
            // A component placed in the scene is preferred to a new one. It is recorded here even
            // if its Awake is still to come; that Awake then leaves the record alone and goes on
            // to initialise the SDK.
            if (InlandSdkTools* found = scene->FindObjectOfType<InlandSdkTools>()) m_Instance = found;
            if (!m_Instance) {
                if (engine::GameObject* parent = scene->Find(kParentName)) {
                    engine::GameObject* holder = scene->CreateGameObject(kObjectName, parent);
                    // Its Awake takes the role and initialises the SDK.
                    InlandSdkTools* created = holder->AddComponent<InlandSdkTools>();
                    // Takes effect only if Awake has not recorded the component by the time
                    // AddComponent returns.
                    if (!m_Instance) m_Instance = created;
                }
            }
        }
    }
    return m_Instance.Get();
}

// Awake calls this for each component created, and the once flag keeps the receivers from being
// added again when a later instance appears. Nothing is captured: the bindings name the class and
// its methods, not one object.
void InlandSdkTools::RegisterMessageReceivers() {
    static std::once_flag once;
    std::call_once(once, [] {
        using engine::JavaBridge;
        using T = InlandSdkTools;
        // The strings are the message names the Java side sends, so they must match it exactly.
        // Renaming a C++ method is harmless as long as its string stays; the compiler cannot
        // notice a changed string.
        JavaBridge::AddReceiver<T>("ShowAwardVideoCallBack", &T::ShowAwardVideoCallBack);
        JavaBridge::AddReceiver<T>("ShowAwardVideoFailedCallBack", &T::ShowAwardVideoFailedCallBack);
        JavaBridge::AddReceiver<T>("Native_onAdLoaded", &T::Native_onAdLoaded);
        JavaBridge::AddReceiver<T>("Native_onAdShow", &T::Native_onAdShow);
        JavaBridge::AddReceiver<T>("Native_onAdError", &T::Native_onAdError);
        JavaBridge::AddReceiver<T>("Native_onAdClose", &T::Native_onAdClose);
        JavaBridge::AddReceiver<T>("OnPurchaseSuccess", &T::OnPurchaseSuccess);
        JavaBridge::AddReceiver<T>("OnPurchaseFailed", &T::OnPurchaseFailed);
        JavaBridge::AddReceiver<T>("CheckPayCallBack", &T::CheckPayCallBack);
        JavaBridge::AddReceiver<T>("UseRedemptionSuccess", &T::UseRedemptionSuccess);
        JavaBridge::AddReceiver<T>("UseRedemptionFailed", &T::UseRedemptionFailed);
        JavaBridge::AddReceiver<T>("GotoMarketCallBack", &T::GotoMarketCallBack);
        JavaBridge::AddReceiver<T>("sensitiveWordsCheckNickNameCallBackSuccess",
                                   &T::sensitiveWordsCheckNickNameCallBackSuccess);
        JavaBridge::AddReceiver<T>("sensitiveWordsCheckNickNameCallBackFailed",
                                   &T::sensitiveWordsCheckNickNameCallBackFailed);
        JavaBridge::AddReceiver<T>("ShareCallBack", &T::ShareCallBack);
    });
}

void InlandSdkTools::Awake() {
    // Comes before Initialize, so that a message sent while the SDK starts up already finds its
    // receiver.
    RegisterMessageReceivers();
    if (!m_Instance) m_Instance = this;
    Initialize();
}

// Every wrapper below goes through here, so the first call of any of them resolves the activity
// and later calls reuse it. The reference returned is to the member jo and must not outlive this
// component.
const JavaObject& InlandSdkTools::Activity() {
    if (jo.IsNull()) {
        // A desktop run with no Java side at all (plain tests) talks to the recorder.
        if (!engine::JavaBridge::FindClass(kPlayerClass)) SdkRecorder::Instance().Plug();
        // The class is resolved only after the recorder had its chance to plug in: on a run
        // without a Java side there is no player class to be found before that.
        jc = engine::JavaClass(kPlayerClass);
        jo = jc.GetStatic<JavaObject>(kCurrentActivityField);
    }
    return jo;
}

// Account, policy and platform services

void InlandSdkTools::Initialize() { Activity().Call("Initialize"); }
// The type given to Call is the result expected from Java; a Call without one asks for no result.
// It has to be changed together with the Java method, because the method is found by its name at
// run time.
bool InlandSdkTools::isSupportBindAccount() { return Activity().Call<bool>("isSupportBindAccount"); }
void InlandSdkTools::BindAccount() { Activity().Call("BindAccount"); }
void InlandSdkTools::login() { Activity().Call("login"); }
std::string InlandSdkTools::GetChannelName() { return Activity().Call<std::string>("getChannelName"); }
void InlandSdkTools::ShowPrivacyPolicy() { Activity().Call("showPrivacyPolicy"); }
bool InlandSdkTools::isAgreePolicy() { return Activity().Call<bool>("isAgreePolicy"); }
// Policy flags are passed straight on and no copy is kept here, so isAgreePolicy asks the Java
// side afresh on each call.
void InlandSdkTools::setIsCustomPolicy(bool isCustomPolicy) { Activity().Call("setIsCustomPolicy", isCustomPolicy); }
void InlandSdkTools::setAgreePolicy(bool isAgree) { Activity().Call("setAgreePolicy", isAgree); }
void InlandSdkTools::showUserProtocolDetail() { Activity().Call("showUserProtocolDetail"); }
void InlandSdkTools::showPrivacyPolicyDetail() { Activity().Call("showPrivacyPolicyDetail"); }
std::string InlandSdkTools::getUserProtocolUrl() { return Activity().Call<std::string>("getUserProtocolUrl"); }
std::string InlandSdkTools::getPrivacyPolicyUrl() { return Activity().Call<std::string>("getPrivacyPolicyUrl"); }
bool InlandSdkTools::isRealNameCertification() { return Activity().Call<bool>("isRealNameCertification"); }
void InlandSdkTools::realNameCertification() { Activity().Call("realNameCertification"); }
int32_t InlandSdkTools::getAge() { return Activity().Call<int32_t>("getAge"); }
bool InlandSdkTools::isSupportGameLaunchPrivilege() { return Activity().Call<bool>("isSupportGameLaunchPrivilege"); }
void InlandSdkTools::addGameCenterLaunchListener() { Activity().Call("addGameCenterLaunchListener"); }
void InlandSdkTools::launchGameCenter() { Activity().Call("launchGameCenter"); }
bool InlandSdkTools::isTestEnv() { return Activity().Call<bool>("isTestEnv"); }
void InlandSdkTools::LeisureGameSubject() { Activity().Call("LeisureGameSubject"); }
void InlandSdkTools::ExitSDK() { Activity().Call("exit"); }
// The name in the string is the one that counts for Java. Here, as in ExitSDK with "exit", it
// differs from the C++ name, so the one cannot be derived from the other.
void InlandSdkTools::GameFourum() { Activity().Call("GameForum"); }
void InlandSdkTools::GameRecommend() { Activity().Call("GameRecommend"); }
void InlandSdkTools::Share(const std::string& sharecontent) { Activity().Call("share", sharecontent); }
void InlandSdkTools::CallPhone(const std::string& phonenumber) { Activity().Call("callPhone", phonenumber); }
bool InlandSdkTools::CopyContent(const std::string& content) { return Activity().Call<bool>("copyContent", content); }
bool InlandSdkTools::skipQQChat(const std::string& number) { return Activity().Call<bool>("skipQQChat", number); }
bool InlandSdkTools::joinQQGroup(const std::string& qqgroup) {
    Activity().Call("joinQQGroup", qqgroup);
    return false;
}
void InlandSdkTools::skipWeiChat(const std::string& content) { Activity().Call("skipWeiChat", content); }
void InlandSdkTools::showUserCenter() { Activity().Call("showUserCenter"); }
std::string InlandSdkTools::getHalcySdkVersionName() { return Activity().Call<std::string>("getHalcySdkVersionName"); }
int32_t InlandSdkTools::getHalcySdkVersionCode() { return Activity().Call<int32_t>("getHalcySdkVersionCode"); }
std::string InlandSdkTools::getUserID() { return Activity().Call<std::string>("getUserID"); }
// The key names a switch on the Java side. GameADManager asks for "incentive_ad_2" to learn
// whether rewarded-video offers are on.
bool InlandSdkTools::ShowState(const std::string& key) { return Activity().Call<bool>("showState", key); }
bool InlandSdkTools::ShowBuy() { return Activity().Call<bool>("showBuy"); }
bool InlandSdkTools::ShowMarket() { return Activity().Call<bool>("showMarket"); }

// Purchases

void InlandSdkTools::BuyProduct(const Product& product) {
    // Java receives the values by position: price, id, name, description, category. A product
    // without a category sends an empty string, so the number of arguments stays at five. The call
    // yields no result; the outcome reaches PurchaserManager through OnPurchaseSuccess or
    // OnPurchaseFailed.
    Activity().Call("pay", product.price, product.productId, product.productName, product.productDesc,
                    product.productCategory.value_or(""));
}
void InlandSdkTools::reportOrderComplete(const std::string& productId, bool isReOrder) {
    Activity().Call("reportOrderComplete", productId, isReOrder);
}
float InlandSdkTools::GetPayAmount() { return Activity().Call<float>("getPayAmount"); }
float InlandSdkTools::GetNoAdAmount() { return Activity().Call<float>("getNoAdAmount"); }
void InlandSdkTools::CheckPay() { Activity().Call("checkPay"); }
void InlandSdkTools::UseCDKEY(const std::string& code) { Activity().Call("useCDKEY", code); }
// Shares the Java name "useCDKEY" with the overload above; only the second argument tells the two
// forms apart.
void InlandSdkTools::UseCDKEY(const std::string& code, const std::string& extra) {
    Activity().Call("useCDKEY", code, extra);
}
void InlandSdkTools::GetGiftBagList(const std::string& roleid, const std::string& serverid) {
    Activity().Call("GetGiftBagList", roleid, serverid);
}
void InlandSdkTools::GiveGold(const std::string& aid, int32_t num) { Activity().Call("GiveGold", aid, num); }

// Ads

bool InlandSdkTools::IncludeAD() { return Activity().Call<bool>("includeAD"); }
void InlandSdkTools::SetBlockAd(bool isBlockAd, bool isBlockSplashAd) {
    Activity().Call("SetBlockAd", isBlockAd, isBlockSplashAd);
}
// A separate Java call with a single flag. It says nothing about splash ads, whereas the form
// above sets both flags.
void InlandSdkTools::SetBlockAd(bool isBlockAd) { Activity().Call("SetBlockAd", isBlockAd); }
bool InlandSdkTools::ShowAdTip() { return Activity().Call<bool>("showADTip"); }
void InlandSdkTools::showSplash(const std::string& eventtype) { Activity().Call("showSplash", eventtype); }
// Rewarded, interstitial and interstitial video ads each have the same four calls: load, ask if
// ready, show, and load and show in one. GameADManager preloads with the first at start-up and
// later shows through the last.
void InlandSdkTools::loadRewardVideo() { Activity().Call("loadRewardVideo"); }
bool InlandSdkTools::isReadyRewardVideo() { return Activity().Call<bool>("isReadyRewardVideo"); }
void InlandSdkTools::ShowRewardVideoAD(const std::string& scene) { Activity().Call("showRewardVideoAD", scene); }
// Returns without a result. The end of the video is reported by ShowAwardVideoCallBack or
// ShowAwardVideoFailedCallBack, so a caller must not pay its reward on return from here.
void InlandSdkTools::LoadAndShowRewardVideoAD(const std::string& scene) {
    Activity().Call("loadAndShowRewardVideoAD", scene);
}
void InlandSdkTools::loadInterstitial() { Activity().Call("loadInterstitial"); }
bool InlandSdkTools::isReadyInterstitial() { return Activity().Call<bool>("isReadyInterstitial"); }
void InlandSdkTools::ShowInterstitial(const std::string& eventtype) { Activity().Call("showInterstitialAD", eventtype); }
void InlandSdkTools::LoadAndShowInterstitial(const std::string& eventtype) {
    Activity().Call("loadAndShowInterstitialAD", eventtype);
}
void InlandSdkTools::loadInterstitialVideoAd() { Activity().Call("loadInterstitialVideoAd"); }
bool InlandSdkTools::isReadyInterstitialVideoAd() { return Activity().Call<bool>("isReadyInterstitialVideoAd"); }
void InlandSdkTools::ShowInterstitialVideoAd(const std::string& eventtype) {
    Activity().Call("showInterstitialVideoAd", eventtype);
}
void InlandSdkTools::LoadAndShowInterstitialVideoAd(const std::string& eventtype) {
    Activity().Call("loadAndShowInterstitialVideoAd", eventtype);
}
void InlandSdkTools::ShowBannerAd(const std::string& eventtype, bool isbottom) {
    // The position is chosen by the Java method and is not an argument: ("main", true) calls
    // "openBannerADBottom" with "main", and false would call "openBannerADTop".
    Activity().Call(isbottom ? "openBannerADBottom" : "openBannerADTop", eventtype);
}
void InlandSdkTools::HideBannerAd() { Activity().Call("closeBannerAD"); }
void InlandSdkTools::loadNative() { Activity().Call("loadNative"); }
bool InlandSdkTools::isReadyNative() { return Activity().Call<bool>("isReadyNative"); }
void InlandSdkTools::ShowNativeAd(const std::string& eventType, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The four numbers are passed through unchanged, without a range check or a conversion of
    // units.
    Activity().Call("showNativeAd", eventType, x, y, w, h);
}
void InlandSdkTools::loadAndShowNativeAd(const std::string& eventType, int32_t x, int32_t y, int32_t w, int32_t h) {
    Activity().Call("loadAndShowNativeAd", eventType, x, y, w, h);
}
void InlandSdkTools::HideNativeAd() { Activity().Call("hideNativeAd"); }

// Remote configuration, rating, nickname check, time

std::string InlandSdkTools::GetConfigString(const std::string& key) {
    return Activity().Call<std::string>("GetConfigString", key);
}
// Each value type has its own Java method, and none of these getters takes a default. What an
// unknown key yields is therefore settled on the Java side, and a caller that needs another
// fallback must apply it itself.
int32_t InlandSdkTools::GetConfigInt(const std::string& key) { return Activity().Call<int32_t>("GetConfigInt", key); }
int64_t InlandSdkTools::GetConfigLong(const std::string& key) { return Activity().Call<int64_t>("GetConfigLong", key); }
float InlandSdkTools::GetConfigFloat(const std::string& key) { return Activity().Call<float>("GetConfigFloat", key); }
double InlandSdkTools::GetConfigDouble(const std::string& key) {
    return Activity().Call<double>("GetConfigDouble", key);
}
bool InlandSdkTools::GetConfigBoolean(const std::string& key) {
    return Activity().Call<bool>("GetConfigBoolean", key);
}

void InlandSdkTools::GotoMarket(std::function<void()> onRated) {
    // Flag and callback are stored before the Java call, so an answer that arrives during the call
    // finds both. A second request before the answer replaces the first callback, which then never
    // runs.
    IsGotoMarket = true;
    RateSuccessCallback = std::move(onRated);
    Activity().Call("gotoMarket");
}

void InlandSdkTools::SensitiveWordsCheckNickName(const std::string& content,
                                                 std::function<void(const std::string&, bool)> handler) {
    CheckNickNameDic.try_emplace(content, std::move(handler));
    Activity().Call("sensitiveWordsCheckNickName", content);
}

// Waits for the Java result and leaves it in curdateTime; read that member after the call, as
// nothing is returned.
void InlandSdkTools::GetStandardTime() { curdateTime = dtVal2Bcd(Activity().Call<int64_t>("getStandardTime")); }

// Takes a count of milliseconds from the epoch of DateTime's clock and involves no BCD digits:
// 1500 gives the moment 1.5 seconds after that epoch.
InlandSdkTools::DateTime InlandSdkTools::dtVal2Bcd(int64_t dtVal) { return DateTime{std::chrono::milliseconds(dtVal)}; }

uint64_t InlandSdkTools::GetDateTime(DateTime dt) {
    // Whole seconds since the epoch, with the fraction cut off: a time of 1999 ms becomes 1.999
    // and then 1.
    double seconds = std::chrono::duration<double>(dt.time_since_epoch()).count();
    // The step through int64_t matters for times before the epoch: converting a negative double
    // directly to an unsigned type is undefined, while from a signed integer it wraps in a defined
    // way.
    return static_cast<uint64_t>(static_cast<int64_t>(seconds));
}

// Analytics

void InlandSdkTools::CustomEvent(const std::string& eventid) {
    // Goes to the SDK first and to the log second, so a log line means that the Java call has
    // returned.
    Activity().Call("CustomEvent", eventid);
    spdlog::info("打点信息：{}", eventid);
}
void InlandSdkTools::CustomEventMap(const std::string& eventid, const std::string& key, const std::string& val) {
    Activity().Call("CustomEventMap", eventid, key, val);
}
void InlandSdkTools::CustomEventMapString(const std::string& eventid, const std::string& val_str) {
    Activity().Call("CustomEventMapString", eventid, val_str);
}
// All values travel as strings, the numeric ones too, so callers format them beforehand.
// FamilyEvent fills in only val_str and leaves the rest to the declared defaults.
void InlandSdkTools::CustomEventObject(const std::string& eventid, const std::string& val_str,
                                       const std::string& val_int, const std::string& val_long,
                                       const std::string& val_float, const std::string& val_double,
                                       const std::string& val_short) {
    Activity().Call("CustomEventObject", eventid, val_str, val_int, val_long, val_float, val_double, val_short);
}
void InlandSdkTools::RewardBtnShow(const std::string& eventType) { Activity().Call("RewardBtnShow", eventType); }
void InlandSdkTools::RewardBtnClick(const std::string& eventType) { Activity().Call("RewardBtnClick", eventType); }

// Builds the name used in the level reports: level 12 gives "level_12", or "specialLevel_12" when
// special, so the two kinds stay apart under the same number.
std::string InlandSdkTools::LevelName(int lvID, bool isSpecial) {
    return isSpecial ? fmt::format("specialLevel_{0}", lvID) : fmt::format("level_{0}", lvID);
}

// Reports the start twice, as the SDK's own level call and as a "Level" custom event, both with
// the same name. For special level 3 Java gets "specialLevel_3" with the type "specialLevel"; for
// a normal level the type is empty.
void InlandSdkTools::LevelStart(int lvID, bool isSpecial) {
    std::string name = LevelName(lvID, isSpecial);
    Activity().Call("startLevel", name, std::string(isSpecial ? "specialLevel" : ""));
    CustomEventMap("Level", "LevelStart", name);
}

void InlandSdkTools::LevelFail(int lvID, bool isSpecial) {
    std::string name = LevelName(lvID, isSpecial);
    Activity().Call("failLevel", name);
    CustomEventMap("Level", "LevelFail", name);
}

void InlandSdkTools::LevelFinish(int lvID, bool isSpecial) {
    std::string name = LevelName(lvID, isSpecial);
    Activity().Call("finishLevel", name);
    CustomEventMap("Level", "LevelFinish", name);
    // Once per level number over the life of the installation, special or not.
    std::string memberKey = fmt::format("levelFinashMember_{0}", lvID);
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    // A level never finished before reads as 0. The flag is written before the event is sent, so
    // later finishes of that number send only the two reports above. The key is stored on the
    // device: with another spelling, levels already counted would be counted once more.
    if (prefs.GetInt(memberKey) == 0) {
        prefs.SetInt(memberKey, 1);
        CustomEventMap("Level", "levelFinashMember", memberKey);
    }
}

// Here param is the event name and the level its value: level 7 with "Solo" sends ("Solo",
// "Start", "7") and makes no SDK level call. Pass param as a std::string: a bare literal converts
// to bool more readily, so LevelStart(7, "Solo") picks the overload above with isSpecial true.
void InlandSdkTools::LevelStart(uint32_t level, const std::string& param) {
    CustomEventMap(param, "Start", std::to_string(level));
}
void InlandSdkTools::LevelFinish(uint32_t level, const std::string& param) {
    CustomEventMap(param, "Success", std::to_string(level));
}
void InlandSdkTools::LevelFail(uint32_t level, const std::string& param) {
    CustomEventMap(param, "Fail", std::to_string(level));
}
// Takes the finished name, not a number. A caller that wants it to match the other level reports
// has to pass the form that LevelName builds.
void InlandSdkTools::LevelGiveUp(const std::string& lvid) { Activity().Call("giveUpLevel", lvid); }
void InlandSdkTools::OnUnlockLevel(const std::string& levelId) { Activity().Call("OnUnlockLevel", levelId); }
void InlandSdkTools::OnUnlockStage(const std::string& stage) { Activity().Call("OnUnlockStage", stage); }
void InlandSdkTools::SetPlayingGame(bool state) { Activity().Call("SetPlayingGame", state); }
void InlandSdkTools::OnRoundNum(int32_t num) { Activity().Call("OnRoundNum", num); }
void InlandSdkTools::OnPlayerLevel(int32_t level) { Activity().Call("OnPlayerLevel", level); }

// Joins prefix and key with a comma into one value: pageClickEventMap("shop") sends the event
// "pageClick" with "Click,shop". In the other families below, event id and prefix are the same
// word.
void InlandSdkTools::FamilyEvent(const char* eventId, const char* prefix, const std::string& key) {
    CustomEventObject(eventId, fmt::format("{},{}", prefix, key));
    spdlog::info("新版统计：{}, {}", eventId, key);
}
void InlandSdkTools::pageClickEventMap(const std::string& key) { FamilyEvent("pageClick", "Click", key); }
void InlandSdkTools::marketEventMap(const std::string& key) { FamilyEvent("Market", "Market", key); }
void InlandSdkTools::missionEventMap(const std::string& key) { FamilyEvent("Mission", "Mission", key); }
void InlandSdkTools::soloEventMap(const std::string& key) { FamilyEvent("Solo", "Solo", key); }
void InlandSdkTools::pvpEventMap(const std::string& key) { FamilyEvent("PVP", "PVP", key); }
void InlandSdkTools::adVideoEventMap(const std::string& key) { FamilyEvent("AD_Video", "AD_Video", key); }
void InlandSdkTools::skillselectEventMap(const std::string& key) { FamilyEvent("skillselect", "skillselect", key); }
void InlandSdkTools::skillupEventMap(const std::string& key) { FamilyEvent("skillup", "skillup", key); }

// Callbacks

void InlandSdkTools::ShowAwardVideoCallBack(const std::string&) {
    // The SDK's string is ignored: the ad manager remembers which scene asked.
    if (GameADManager* ads = GameADManager::instance()) ads->ShowAwardVideoCallBack();
}
// The string is dropped here too; the failure is reported for the scene the ad manager remembers.
// Without an ad manager the message is lost.
void InlandSdkTools::ShowAwardVideoFailedCallBack(const std::string&) {
    if (GameADManager* ads = GameADManager::instance()) ads->ShowAwardVideoFailedCallBack();
}
void InlandSdkTools::Native_onAdLoaded(const std::string&) {
    if (GameADManager* ads = GameADManager::instance()) ads->LoadNativeVideoCallBack();
}
// Unlike the loaded message, whose text is dropped, the show, error and close messages pass their
// text on to the subscribers.
void InlandSdkTools::Native_onAdShow(const std::string& msg) {
    if (GameADManager* ads = GameADManager::instance()) ads->ShowNativeVideoCallBack(msg);
}
void InlandSdkTools::Native_onAdError(const std::string& msg) {
    if (GameADManager* ads = GameADManager::instance()) ads->LoadNativeFailVideoCallBack(msg);
}
void InlandSdkTools::Native_onAdClose(const std::string& msg) {
    if (GameADManager* ads = GameADManager::instance()) ads->CloseNativeVideoCallBack(msg);
}
// PurchaserManager::instance() returns a reference, so the purchase callbacks need no null test
// like the one for the ad manager.
void InlandSdkTools::OnPurchaseSuccess(const std::string& productId) {
    PurchaserManager::instance().OnPurchaseSuccess(productId);
}
void InlandSdkTools::OnPurchaseFailed(const std::string& msg) { PurchaserManager::instance().OnPurchaseFailed(msg); }
void InlandSdkTools::CheckPayCallBack(const std::string& productId) {
    PurchaserManager::instance().CheckPayCallBack(productId);
}
void InlandSdkTools::UseRedemptionSuccess(const std::string& productId) {
    PurchaserManager::instance().UseRedemptionSuccess(productId);
}
void InlandSdkTools::UseRedemptionFailed(const std::string& msg) {
    PurchaserManager::instance().UseRedemptionFailed(msg);
}

void InlandSdkTools::GotoMarketCallBack(const std::string&) {
    spdlog::info("评价回调处理");
    // An answer without a pending GotoMarket is ignored. As the flag is cleared at once, a
    // repeated answer to the same request cannot run the callback twice.
    if (!IsGotoMarket) return;
    IsGotoMarket = false;
    if (RateSuccessCallback) {
        // Cleared before running, so a callback that asks again keeps its new request.
        std::function<void()> run = std::move(RateSuccessCallback);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // otherwise a later test of it could not be relied on.
        RateSuccessCallback = nullptr;
        run();
    }
}

void InlandSdkTools::sensitiveWordsCheckNickNameCallBackSuccess(const std::string& content) {
    spdlog::info("文字判断成功{}", content);
}
void InlandSdkTools::sensitiveWordsCheckNickNameCallBackFailed(const std::string& content) {
    spdlog::info("文字判断失败{}", content);
}
// Takes the message so that it has a receiver; the result of a share is not used.
void InlandSdkTools::ShareCallBack(const std::string&) {}
