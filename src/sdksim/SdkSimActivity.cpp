// The desktop activity's methods: every SDK method the game may call, with
// the SDK's exact names and Java signatures, so a wrong name or argument type
// fails here as it would on a phone.
#include <chrono>

#include "engine/platform/JavaBridge.h"
#include "sdksim/SdkSimOverlay.h"
#include "sdksim/SdkSimulator.h"

using engine::JavaType;
using engine::JavaValue;
using Args = std::vector<JavaValue>;

namespace {

// Shorthand for the signature tables below. Z and J follow the letters of JNI descriptors, but S
// means String here, whereas in a descriptor it is a short.
constexpr JavaType V = JavaType::Void, Z = JavaType::Boolean, I = JavaType::Int, J = JavaType::Long,
                   F = JavaType::Float, D = JavaType::Double, S = JavaType::String;

// Body for methods that need no more than being recorded; the empty value matches the void result
// they are declared with.
JavaValue Nothing(const Args&) { return JavaValue(); }

}  // namespace

// Needs activityPeer_ to be set, so Register() assigns it first. The bodies capture `this`, which
// is the one static object of Instance(), so the pointer holds however long a peer is kept.
void SdkSimulator::DefineMethods() {
    engine::JavaPeer& a = *activityPeer_;
    // Every method records its call; analytics methods also write the event.
    auto def = [&](const std::string& name, JavaType result, std::vector<JavaType> params,
                   std::function<JavaValue(const Args&)> fn, bool analytics = false) {
        // The wrapper outlives this function, so it captures name, fn and analytics by value;
        // `def` itself captures by reference because it is used in this function alone.
        a.Define(name, result, std::move(params), [this, name, fn = std::move(fn), analytics](const Args& args) {
            // Recorder and event file both take text, so a numeric or boolean argument ends up as
            // a quoted string in the event's "args".
            std::vector<std::string> text;
            for (const JavaValue& v : args) text.push_back(v.ToString());
            // Recorded before the body runs, so the call precedes in the record whatever the body
            // does next.
            Record(name, text);
            if (analytics) Analytics(name, text);
            return fn(args);
        });
    };
    // Fixes the answer when the method is defined. An answer that must follow the configuration
    // needs a lambda that reads it, as showBuy has.
    auto answer = [](JavaValue v) { return [v](const Args&) { return v; }; };

    // Account, policy and platform services.
    for (const char* m : {"Initialize", "BindAccount", "login", "showPrivacyPolicy", "showUserProtocolDetail",
                          "showPrivacyPolicyDetail", "realNameCertification", "addGameCenterLaunchListener",
                          "launchGameCenter", "LeisureGameSubject", "exit", "GameForum", "GameRecommend",
                          "showUserCenter", "checkPay"})
        def(m, V, {}, Nothing);
    def("isSupportBindAccount", Z, {}, answer(false));
    def("isAgreePolicy", Z, {}, answer(true));
    def("isRealNameCertification", Z, {}, answer(true));
    def("isSupportGameLaunchPrivilege", Z, {}, answer(false));
    def("isTestEnv", Z, {}, answer(true));
    // Looked up at each call, so a later SetConfig() shows at once.
    def("showBuy", Z, {}, [this](const Args&) { return JavaValue(ConfigBoolean("showBuy")); });
    def("showMarket", Z, {}, [this](const Args&) { return JavaValue(ConfigBoolean("showMarket")); });
    def("showADTip", Z, {}, answer(false));
    def("getChannelName", S, {}, [this](const Args&) { return JavaValue(ConfigString("channel")); });
    def("getUserProtocolUrl", S, {}, answer("about:blank"));
    def("getPrivacyPolicyUrl", S, {}, answer("about:blank"));
    def("getHalcySdkVersionName", S, {}, answer("desktop-1.0"));
    // The explicit int32_t makes the value's type match the declared I.
    def("getHalcySdkVersionCode", I, {}, answer(int32_t{1}));
    def("getUserID", S, {}, answer("desktop-player"));
    def("getAge", I, {}, answer(int32_t{18}));
    for (const char* m : {"share", "callPhone", "skipWeiChat", "joinQQGroup", "showSplash"}) def(m, V, {S}, Nothing);
    def("copyContent", Z, {S}, answer(true));
    def("skipQQChat", Z, {S}, answer(true));
    def("setIsCustomPolicy", V, {Z}, Nothing);
    // Recorded and nothing else: isAgreePolicy keeps answering true whatever is passed here.
    def("setAgreePolicy", V, {Z}, Nothing);
    // The argument is itself the configuration key; an unset key answers false.
    def("showState", Z, {S}, [this](const Args& x) { return JavaValue(ConfigBoolean(x[0].AsString())); });

    // Purchases and gift codes.
    def("pay", V, {I, S, S, S, S}, [this](const Args& x) {
        // Only the price, product id and product name are used; the last two strings are just
        // recorded. The call returns at once, and the outcome comes later as OnPurchaseSuccess or
        // OnPurchaseFailed, when a button is pressed.
        Pay(x[0].AsInt(), x[1].AsString(), x[2].AsString());
        return JavaValue();
    });
    def("reportOrderComplete", V, {S, Z}, Nothing);
    // Starts from the "payAmount" key when a configuration is loaded and grows by the price of
    // each purchase confirmed in the dialog.
    def("getPayAmount", F, {}, [this](const Args&) { return JavaValue(payAmount_); });
    def("getNoAdAmount", F, {}, [this](const Args&) { return JavaValue(ConfigFloat("noAdAmount")); });
    // No gift codes exist on the desktop.
    auto refuseCode = [this](const Args&) {
        // The refusal is a message, delivered by a later Frame(), so the game hears of it after
        // this call has returned.
        Reply("UseRedemptionFailed", "兑换码无效");
        return JavaValue();
    };
    // Both overloads can share one handler because it reads no argument.
    def("useCDKEY", V, {S}, refuseCode);
    def("useCDKEY", V, {S, S}, refuseCode);
    def("GetGiftBagList", V, {S, S}, Nothing);
    def("GiveGold", V, {S, I}, Nothing);

    // Ads.
    def("includeAD", Z, {}, [this](const Args&) { return JavaValue(IncludeAD()); });
    // Blocking is recorded but does not change IncludeAD(); SetNoAds() and the "includeAD" key
    // decide that.
    def("SetBlockAd", V, {Z, Z}, Nothing);
    def("SetBlockAd", V, {Z}, Nothing);
    def("loadRewardVideo", V, {}, [this](const Args&) {
        LoadRewardVideo();
        return JavaValue();
    });
    def("isReadyRewardVideo", Z, {}, [this](const Args&) { return JavaValue(RewardVideoReady()); });
    auto showVideo = [this](const Args& x) {
        ShowRewardVideo(x[0].AsString());
        return JavaValue();
    };
    // Showing does not ask whether a video is loaded, so both names can share this body: "load and
    // show" starts the video straight away.
    def("showRewardVideoAD", V, {S}, showVideo);
    def("loadAndShowRewardVideoAD", V, {S}, showVideo);
    def("loadInterstitial", V, {}, [this](const Args&) {
        // Loading takes no time here: the flag is set at once to whether ads are included at this
        // moment. A later load with ads off clears it again.
        interstitialReady_ = IncludeAD();
        return JavaValue();
    });
    // Ads are checked again: one loaded before SetNoAds(true) is no longer ready after it. Showing
    // leaves the flag as it is.
    def("isReadyInterstitial", Z, {}, [this](const Args&) { return JavaValue(interstitialReady_ && IncludeAD()); });
    auto showInterstitial = [this](const Args& x) {
        ShowInterstitial("插屏广告", x[0].AsString());
        return JavaValue();
    };
    def("showInterstitialAD", V, {S}, showInterstitial);
    def("loadAndShowInterstitialAD", V, {S}, showInterstitial);
    def("loadInterstitialVideoAd", V, {}, [this](const Args&) {
        // A flag of its own, so loading a plain interstitial does not make the video kind ready.
        interstitialVideoReady_ = IncludeAD();
        return JavaValue();
    });
    def("isReadyInterstitialVideoAd", Z, {},
        [this](const Args&) { return JavaValue(interstitialVideoReady_ && IncludeAD()); });
    auto showInterstitialVideo = [this](const Args& x) {
        ShowInterstitial("插屏视频", x[0].AsString());
        return JavaValue();
    };
    // The two interstitial kinds share one overlay screen and differ in the title passed to it;
    // showing one replaces the other.
    def("showInterstitialVideoAd", V, {S}, showInterstitialVideo);
    def("loadAndShowInterstitialVideoAd", V, {S}, showInterstitialVideo);
    // Banners show whether or not the build carries other ads: the game runs their cycle unconditionally.
    def("openBannerADBottom", V, {S}, [this](const Args&) {
        // The second argument chooses the edge: true for bottom, false for top. The same banner
        // object is moved between them.
        overlay_->SetBanner(true, true);
        return JavaValue();
    });
    def("openBannerADTop", V, {S}, [this](const Args&) {
        overlay_->SetBanner(true, false);
        return JavaValue();
    });
    def("closeBannerAD", V, {}, [this](const Args&) {
        // The edge is ignored when hiding.
        overlay_->SetBanner(false, true);
        return JavaValue();
    });
    def("loadNative", V, {}, [this](const Args&) {
        // Native ads have no view here; they exist as this flag and the messages the game gets.
        // With ads off, the load ends without a message.
        nativeReady_ = IncludeAD();
        if (nativeReady_) Reply("Native_onAdLoaded", "");
        return JavaValue();
    });
    // Answers the state of the last load; unlike the interstitials, it does not check again
    // whether ads are included.
    def("isReadyNative", Z, {}, [this](const Args&) { return JavaValue(nativeReady_); });
    auto showNative = [this](const Args& x) {
        // The first string comes back in the reply. The four integers are accepted to match the
        // signature and otherwise just recorded.
        if (nativeReady_) Reply("Native_onAdShow", x[0].AsString());
        else Reply("Native_onAdError", "no native ad loaded");
        return JavaValue();
    };
    def("showNativeAd", V, {S, I, I, I, I}, showNative);
    def("loadAndShowNativeAd", V, {S, I, I, I, I}, showNative);
    def("hideNativeAd", V, {}, [this](const Args&) {
        // Sent whether or not a native ad was shown; nativeReady_ stays set, so another show
        // succeeds without a new load.
        Reply("Native_onAdClose", "closed");
        return JavaValue();
    });

    // Remote configuration; unset keys answer 0, false and "".
    def("GetConfigString", S, {S}, [this](const Args& x) { return JavaValue(ConfigString(x[0].AsString())); });
    def("GetConfigInt", I, {S}, [this](const Args& x) { return JavaValue(ConfigInt(x[0].AsString())); });
    def("GetConfigLong", J, {S}, [this](const Args& x) { return JavaValue(ConfigLong(x[0].AsString())); });
    def("GetConfigFloat", F, {S}, [this](const Args& x) { return JavaValue(ConfigFloat(x[0].AsString())); });
    // ConfigNumber() already yields a double, so no narrowing or range check is needed here.
    def("GetConfigDouble", D, {S}, [this](const Args& x) { return JavaValue(ConfigNumber(x[0].AsString())); });
    def("GetConfigBoolean", Z, {S}, [this](const Args& x) { return JavaValue(ConfigBoolean(x[0].AsString())); });
    def("gotoMarket", V, {}, [this](const Args&) {
        GotoMarket();
        return JavaValue();
    });
    // No word list on the desktop: every text passes.
    def("sensitiveWordsCheckNickName", V, {S}, [this](const Args& x) {
        // The text is sent back unchanged, since the callback's message is where the game receives
        // the accepted name.
        Reply("sensitiveWordsCheckNickNameCallBackSuccess", x[0].AsString());
        return JavaValue();
    });
    def("getStandardTime", J, {}, [](const Args&) {
        // Wall-clock milliseconds since the Unix epoch, as Java's currentTimeMillis gives; the
        // cast makes the value match the declared J.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return JavaValue(static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    });

    // Analytics.
    for (const char* m : {"CustomEvent", "RewardBtnShow", "RewardBtnClick", "failLevel", "finishLevel",
                          "giveUpLevel", "OnUnlockLevel", "OnUnlockStage"})
        def(m, V, {S}, Nothing, true);
    // From here the trailing `true` also sends the call to Analytics(), which keeps it in memory
    // and appends it to the event file.
    def("CustomEventMap", V, {S, S, S}, Nothing, true);
    def("CustomEventMapString", V, {S, S}, Nothing, true);
    def("CustomEventObject", V, {S, S, S, S, S, S, S}, Nothing, true);
    def("startLevel", V, {S, S}, Nothing, true);
    def("SetPlayingGame", V, {Z}, Nothing, true);
    def("OnRoundNum", V, {I}, Nothing, true);
    def("OnPlayerLevel", V, {I}, Nothing, true);
}

// The few Android classes game code builds a store link with. Each object
// keeps what it was made from in its fields; "toString" gives it back.
void SdkSimulator::DefineAndroidClasses() {
    using engine::JavaBridge;
    using engine::JavaClass;
    using engine::JavaObject;
    using engine::JavaPeer;
    // Carries no class name, which is why startActivity below checks the class of what it is
    // given.
    constexpr JavaType O = JavaType::Object;
    // Makes one instance. Each is a new peer with its own text, separate from the class peer that
    // holds the constructor or static methods.
    auto object = [](const std::string& className, const std::string& text) {
        auto peer = std::make_shared<JavaPeer>(className);
        peer->SetField("text", text);
        peer->Define("toString", S, {}, [text](const Args&) { return JavaValue(text); });
        return peer;
    };
    // Text can arrive as a plain string or wrapped in an object such as java.lang.String or Uri;
    // both come out as a plain string.
    auto textOf = [](const JavaValue& v) {
        if (v.type() == S) return v.AsString();
        return v.AsObject().Call<std::string>("toString");
    };

    auto string = std::make_shared<JavaPeer>("java.lang.String");
    string->Define(JavaClass::kConstructor, O, {S}, [object](const Args& x) {
        return JavaValue(JavaObject(object("java.lang.String", x[0].AsString())));
    });
    JavaBridge::RegisterClass(string);

    auto uri = std::make_shared<JavaPeer>("android.net.Uri");
    auto parse = [object, textOf](const Args& x) { return JavaValue(JavaObject(object("android.net.Uri", textOf(x[0])))); };
    // Two overloads, since the game may pass either a plain string or a java.lang.String object
    // built with the constructor above.
    uri->Define("parse", O, {S}, parse);
    uri->Define("parse", O, {O}, parse);
    JavaBridge::RegisterClass(uri);

    auto intent = std::make_shared<JavaPeer>("android.content.Intent");
    // A static field of the class; its value is what the game hands to the constructor as the
    // action.
    intent->SetField("ACTION_VIEW", std::string("android.intent.action.VIEW"));
    intent->Define(JavaClass::kConstructor, O, {S, O}, [textOf](const Args& x) {
        auto peer = std::make_shared<JavaPeer>("android.content.Intent");
        peer->SetField("action", x[0].AsString());
        // The Uri is flattened to text here, so startActivity can read both fields as strings
        // without knowing about Uri.
        peer->SetField("data", textOf(x[1]));
        return JavaValue(JavaObject(peer));
    });
    JavaBridge::RegisterClass(intent);

    // Defined directly rather than through `def`: StartActivity() records the call itself, with
    // the intent's action and data instead of the object.
    activityPeer_->Define("startActivity", V, {O}, [this](const Args& x) {
        // A null object and an object of another class are treated alike and raise a Java
        // exception, before any field is read.
        JavaPeer* peer = x[0].AsObject().peer();
        if (!peer || peer->className() != "android.content.Intent")
            throw engine::JavaException("java.lang.NullPointerException: startActivity without an intent");
        // May throw in turn, when the configuration has no market app; the exception passes to the
        // caller.
        StartActivity(peer->GetField("action", S).AsString(), peer->GetField("data", S).AsString());
        return JavaValue();
    });
}
