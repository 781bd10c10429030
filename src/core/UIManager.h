// UIManager: the screens currently showing. Every popup screen enters itself
// when shown and leaves when hidden; the level's drag input turns the
// container only while nothing is showing.
#pragma once

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}  // namespace engine

class UIManager : public Singleton<UIManager> {
public:
    std::string respath = "Prefabs/UI/";

    // Enters a screen as showing (once; a second show changes nothing).
    void ShowGameUI(const std::string& uiname);
    // Takes it out (nothing if it is not showing).
    void CloseUI(const std::string& uiname);
    int ShowingViewCount() const { return static_cast<int>(_showingView.size()); }
    const std::vector<std::string>& showingViews() const { return _showingView; }

    // The camera under "/Canvas/UICamera", once Initialize found it.
    engine::Component* UICamera() const { return _uiCamera.Get(); }
    void Initialize();

    // Screen-change notification; nothing raises it at present.
    static inline engine::Event<> eventUpdateChangeUI;

    // A screen's name in the list: its object's name and its class, "Obj (ShopUI)".
    static std::string ScreenName(const engine::Component& screen);

private:
    friend class Singleton<UIManager>;
    UIManager() = default;

    std::vector<std::string> _showingView;
    engine::Ref<engine::Component> _uiCamera;
};
