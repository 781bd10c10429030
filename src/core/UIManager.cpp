/*
 * Keeps the names of the showing screens in the order they were shown, and finds the UI camera in
 * the active scene.
 */
#include "core/UIManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

void UIManager::ShowGameUI(const std::string& uiname) {
    // A name is held at most once, so one CloseUI ends any number of shows.
    if (std::find(_showingView.begin(), _showingView.end(), uiname) == _showingView.end()) _showingView.push_back(uiname);
}

void UIManager::CloseUI(const std::string& uiname) {
    auto it = std::find(_showingView.begin(), _showingView.end(), uiname);
    if (it != _showingView.end()) _showingView.erase(it);
}

void UIManager::Initialize() {
    // Cleared first, so a lookup that fails leaves no camera from an earlier call.
    _uiCamera.Reset();
    engine::Scene* scene = engine::Scene::Active();
    engine::GameObject* canvas = scene ? scene->FindByPath("/Canvas") : nullptr;
    engine::GameObject* cam = canvas ? canvas->FindChild("UICamera") : nullptr;
    if (!cam) return;
    // Any camera component will do; the renderer's camera type lives in a
    // layer this one does not include.
    for (size_t i = 0; i < cam->componentCount(); ++i) {
        engine::Component* c = cam->componentAt(i);
        // The first component with exactly this type name is taken.
        if (std::string(c->TypeName()) == "Camera") {
            _uiCamera = c;
            return;
        }
    }
}

std::string UIManager::ScreenName(const engine::Component& screen) { return screen.ToString(); }
