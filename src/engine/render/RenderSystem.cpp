/*
 * Hands the renderer the scene last given to SceneChanged and a UI list fetched anew for each
 * render; presenting and taking screenshots both render first.
 */
#include "engine/render/RenderSystem.h"

namespace engine {

RenderSystem::RenderSystem(Window& window, RendererOptions options) : renderer_(window, std::move(options)) {}

void RenderSystem::RenderNow() { renderer_.Render(scene_, uiSource_ ? uiSource_() : nullptr); }

void RenderSystem::Draw() {
    RenderNow();
    renderer_.Present();
}

bool RenderSystem::Screenshot(const std::string& path) {
    RenderNow();
    return renderer_.Screenshot(path);
}

}  // namespace engine
