// UIBase: a screen with a fixed life cycle (initialise, show, close, destroy,
// change language) and the observer contract of the message centre. The
// defaults do nothing, so a plain UIBase registers for no message.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/GameTypes.h"
#include "core/IObserver.h"
#include "engine/core/Component.h"

namespace engine {
class Transform;
}

class UIBase : public engine::Component, public IObserver {
    CUPDROP_COMPONENT(UIBase)
public:
    static constexpr const char* NAME = "UIBase";
    using Action = std::function<void()>;
    using Params = std::vector<std::any>;

    void InitializeUI(engine::Transform* uiRoot) { OnInitialize(uiRoot); }
    void ShowUI(const Params* paras) {
        DoShowAnimation();
        OnShow(paras);
    }
    void CloseUI(Action callback) {
        OnClose();
        DoCloseAnimation(std::move(callback));
    }
    void DestoryUI() { OnDestory(); }
    void ChangeLanguage(EAppLanguage language) { OnChangeLanguage(language); }

    virtual void DoShowAnimation() {}
    // A subclass that animates must call callback when its animation ends.
    virtual void DoCloseAnimation(Action callback) {
        if (callback) callback();
    }
    virtual void OnInitialize(engine::Transform* uiRoot) { (void)uiRoot; }
    virtual void OnShow(const Params* paras) { (void)paras; }
    virtual void OnClose() {}
    virtual void OnDestory() {}
    virtual void OnChangeLanguage(EAppLanguage language) { (void)language; }

    void OnRegister() override {}
    void OnRemove() override {}
    std::optional<std::vector<uint32_t>> NotificationRegister() override { return std::nullopt; }
    void NotificationHandle(uint32_t msgID, const MessageContent* content) override {
        (void)msgID;
        (void)content;
    }
};
