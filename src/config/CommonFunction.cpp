/*
 * Looks up texts and sprite names by language, copies game objects, and opens a store page for an
 * app. The copy helpers build on each other: InstantiateCopy calls Copy, then resets the placement
 * under the parent. Opening a page tries the store app with a market link on a phone and otherwise
 * uses the web address, with the app id encoded in both.
 */
#include "config/CommonFunction.h"

#include "config/ConfigManager.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/InlandSdkTools.h"

namespace {

// Works on bytes, so a UTF-8 letter becomes one escape per byte: "a b" gives "a%20b" and é gives
// "%C3%A9". The unsigned type keeps bytes from 0x80 up from turning into negative indexes.
std::string PercentEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string CommonFunction::GetConstString(uint32_t id, EAppLanguage language) {
    const auto& texts = ConfigManager::Instance().ConstStringData;
    // A missing table and an unknown id both end as an empty text, so a caller cannot tell them
    // apart.
    if (!texts) return {};
    auto record = texts->GetData(id);
    if (!record) return {};
    return language == EAppLanguage::Chinese ? record->CN : record->EN;
}

std::string CommonFunction::GetSpriteNameByType(const std::string& name, EAppLanguage language) {
    return language == EAppLanguage::Chinese ? name + "_CN" : name;
}

engine::GameObject* CommonFunction::Copy(const engine::GameObject* source, engine::Transform* parent) {
    if (!source) return nullptr;
    // A copy goes into its parent's scene; the active scene serves when no parent object is given.
    engine::Scene* scene = parent && parent->gameObject() ? parent->gameObject()->scene() : engine::Scene::Active();
    if (!scene) return nullptr;
    return scene->Instantiate(source, parent ? parent->gameObject() : nullptr, false);
}

engine::GameObject* CommonFunction::InstantiateCopy(const engine::GameObject* templ, engine::Transform* parent) {
    if (!templ) return nullptr;
    engine::GameObject* copy = Copy(templ, parent);
    // Without a parent the copy is returned as Copy made it, with no layer, position or scale set
    // here.
    if (!copy || !parent) return copy;
    copy->SetLayer(parent->gameObject()->layer());
    copy->transform()->SetLocalPosition(engine::Vector3{0, 0, 0});
    copy->transform()->SetLocalRotation(engine::Quaternion::Identity());
    copy->transform()->SetLocalScale(templ->transform()->localScale());
    return copy;
}

std::string CommonFunction::MarketDeepLink(std::string_view appid) {
    return "market://details?id=" + PercentEncode(appid);
}

std::string CommonFunction::MarketWebPage(std::string_view appid) {
    return "https://play.google.com/store/apps/details?id=" + PercentEncode(appid);
}

bool CommonFunction::StartMarketActivity(const std::string& uri) {
    using engine::JavaClass;
    using engine::JavaObject;
    JavaObject activity = JavaClass(InlandSdkTools::kPlayerClass).GetStatic<JavaObject>(InlandSdkTools::kCurrentActivityField);
    JavaObject link = JavaClass("java.lang.String").New(uri);
    JavaObject parsed = JavaClass("android.net.Uri").CallStatic<JavaObject>("parse", link);
    JavaClass intentClass("android.content.Intent");
    JavaObject intent = intentClass.New(intentClass.GetStatic<std::string>("ACTION_VIEW"), parsed);
    try {
        activity.Call("startActivity", intent);
        return true;
    } catch (const engine::JavaException&) {
        return false;  // no store app takes the link
    }
}

void CommonFunction::OpenAPPinMarket(const std::string& appid) {
    // Only a phone has a store app to start; elsewhere the web page is all there is.
    if (engine::JavaBridge::IsPhonePlayer() && StartMarketActivity(MarketDeepLink(appid))) return;
    // Reached off a phone, where && skips the Java calls, and also when startActivity threw.
    engine::DeviceServices::Instance().OpenURL(MarketWebPage(appid));
}
