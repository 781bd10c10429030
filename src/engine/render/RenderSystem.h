// RenderSystem: the renderer in the frame loop. Draw() (phase 9, skipped when
// headless) renders the running scene and the UI list, then presents.
// Screenshot() works at any time, also in a headless run that opened an
// offscreen window: it draws the current state first when asked to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

class RenderSystem : public EngineSystem {
public:
    RenderSystem(Window& window, RendererOptions options = {});

    Renderer& renderer() { return renderer_; }

    // Where the UI draw list comes from each frame (the UI module builds it);
    // none: no UI is drawn.
    using UISource = std::function<const UIDrawList*()>;
    void SetUISource(UISource source) { uiSource_ = std::move(source); }

    // Renders the current scene now (without presenting).
    void RenderNow();
    // Writes a PNG of the scene as it is now; false on failure (logged).
    bool Screenshot(const std::string& path);

    void Draw() override;
    void SceneChanged(Scene* scene) override { scene_ = scene; }

private:
    Renderer renderer_;
    Scene* scene_ = nullptr;
    UISource uiSource_;
};

}  // namespace engine
