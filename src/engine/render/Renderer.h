// Renderer: draws a scene (its cameras by depth, opaque then transparent
// meshes, particles) and then the UI draw list, on OpenGL ES 3.0 through the
// window's context. Every frame goes into the renderer's own multisampled
// framebuffer; Present resolves it into the window and swaps, Screenshot
// resolves it into a texture and writes a PNG, so an offscreen window (no
// display at all) gives the same pixels as a real one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Bitmap.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Scene;
class Window;
struct UIDrawList;

struct RendererOptions {
    // Textures named by relative paths are read from here.
    std::filesystem::path assetRoot;
    // Multisampling of the frame; 0 for none. Capped by what the GL offers.
    int msaaSamples = 4;
    // Clear colour when the scene has no camera.
    Color background = Color::FromHex(0xF6E7D8);
    // No GL at all: every call does nothing, the frame is engine::Screen's
    // size. For timing the renderer's own work; nothing can be read back.
    bool nullDevice = false;
};

class Renderer {
public:
    // Uses the window's GL context, which must be open and outlive the
    // renderer. Check ok().
    Renderer(Window& window, RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the GL setup failed (logged once); every call is then skipped.
    bool ok() const;

    // Draws one frame at the window's drawable size.
    void Render(Scene* scene, const UIDrawList* ui = nullptr);
    // Shows the last frame in the window and swaps buffers.
    void Present();
    // Waits until the GL has finished (benchmarks keep the wait out of timing).
    void Finish();

    // The last frame, top row first; false before the first frame.
    bool ReadPixels(Bitmap& out);
    // Writes the last frame as a PNG; false (logged) on failure.
    bool Screenshot(const std::string& path);
    bool hasFrame() const;

    // A picture made in memory, used wherever `path` is named as a texture.
    void RegisterTexture(const std::string& path, const Bitmap& image);

    int width() const;
    int height() const;
    const RenderStats& stats() const;
    // "OpenGL ES 3.2 Mesa ..." and the renderer string, for logs and reports.
    std::string description() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
