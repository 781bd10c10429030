// Small shared operations: table texts, the Chinese variant of a picture's
// name, copying scene object templates, and opening the game's page in the
// app store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

class CommonFunction {
public:
    // The CN text of the record for Chinese, its EN text otherwise; empty for
    // an id the table lacks or when the texts are not loaded.
    static std::string GetConstString(uint32_t id, EAppLanguage language = EAppLanguage::English);
    // The language the screens show: Chinese unless the game was started
    // with another (the desktop's --language).
    static EAppLanguage ScreenLanguage() { return screenLanguage_; }
    static void SetScreenLanguage(EAppLanguage language) { screenLanguage_ = language; }
    // Text id in the screens' language.
    static std::string ScreenText(uint32_t id) { return GetConstString(id, screenLanguage_); }
    // name + "_CN" for Chinese.
    static std::string GetSpriteNameByType(const std::string& name, EAppLanguage language = EAppLanguage::English);

    // A copy under parent with the parent's layer, at its origin without
    // rotation, keeping the template's own scale. Null without a template.
    static engine::GameObject* InstantiateCopy(const engine::GameObject* templ, engine::Transform* parent);

    // A copy (under parent when given) at the origin, unrotated, scale 1; its
    // T, added when it has none. Null without a template or a scene.
    template <class T>
    static T* InstantiateObject(const engine::GameObject* source, engine::Transform* parent) {
        engine::GameObject* copy = Copy(source, parent);
        if (!copy) return nullptr;
        copy->transform()->SetLocalPosition(engine::Vector3{0, 0, 0});
        copy->transform()->SetLocalRotation(engine::Quaternion::Identity());
        copy->transform()->SetLocalScale(engine::Vector3{1, 1, 1});
        if (T* existing = copy->GetComponent<T>()) return existing;
        return copy->AddComponent<T>();
    }

    // The store app's page for appid; its web page when no store app takes
    // the link.
    static void OpenAPPinMarket(const std::string& appid);

    // The link forms, with appid percent-encoded so it cannot add to the query.
    static std::string MarketDeepLink(std::string_view appid);
    static std::string MarketWebPage(std::string_view appid);

    // Starts the store app through the Java bridge with a view intent for
    // `uri` (the activity's "startActivity"); false when that call fails.
    // Failures before it (a class, field or method the Java side lacks) reach
    // the caller.
    static bool StartMarketActivity(const std::string& uri);

private:
    static inline EAppLanguage screenLanguage_ = EAppLanguage::Chinese;
    static engine::GameObject* Copy(const engine::GameObject* source, engine::Transform* parent);
};
