#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/gl/FrameTarget.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/ScenePass.h"
#include "engine/render/gl/TextureCache.h"
#include "engine/render/gl/UIPass.h"

namespace engine {

struct Renderer::Impl {
    Window& window;
    RendererOptions options;
    gl::Api api;
    bool ok = false;
    bool hasFrame = false;
    bool resolved = false;
    bool windowed = false;
    bool presentChecked = false;  // GL errors looked at after the first present
    int samples = 0;
    int width = 0, height = 0;
    std::string description;
    std::unique_ptr<gl::TextureCache> textures;
    std::unique_ptr<gl::MeshCache> meshes;
    std::unique_ptr<gl::FrameTarget> target;
    std::unique_ptr<gl::ScenePass> scene;
    std::unique_ptr<gl::UIPass> ui;
    RenderStats stats;
    uint64_t frame = 0;
    GLsync inFlight = nullptr;  // the fence after the last frame presented

    Impl(Window& w, RendererOptions o) : window(w), options(std::move(o)) {}

    void EnsureResolved() {
        if (resolved) return;
        target->Resolve();
        resolved = true;
    }
};

Renderer::Renderer(Window& window, RendererOptions options)
    : impl_(std::make_unique<Impl>(window, std::move(options))) {
    Impl& m = *impl_;
    if (m.options.nullDevice) {
        m.api.LoadNull();
    } else {
        if (!window.isOpen()) {
            spdlog::error("render: no window to draw in; nothing will be drawn");
            return;
        }
        window.MakeCurrent();
        m.api.gles = window.isGles();
        std::string missing;
        if (!m.api.Load([&](const char* n) { return window.GetProcAddress(n); }, missing)) {
            spdlog::error("render: the GL context lacks {}; nothing will be drawn", missing);
            return;
        }
    }
    auto str = [&](GLenum e) {
        const GLubyte* s = m.api.GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    m.description = str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
    m.windowed = !m.options.nullDevice && !window.offscreen();
    GLint maxSamples = 0;
    m.api.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    m.samples = std::min(std::max(m.options.msaaSamples, 0), static_cast<int>(maxSamples));

    m.textures = std::make_unique<gl::TextureCache>(m.api, m.options.assetRoot);
    m.meshes = std::make_unique<gl::MeshCache>(m.api);
    m.target = std::make_unique<gl::FrameTarget>(m.api);
    m.scene = std::make_unique<gl::ScenePass>(m.api);
    m.ui = std::make_unique<gl::UIPass>(m.api);
    std::string error;
    if (!m.scene->Init(error) || !m.ui->Init(error)) {
        spdlog::error("render: shaders do not build: {}", error);
        return;
    }
    m.ok = true;
    spdlog::info("render: {}, {}x multisampling", m.description, m.samples);
}

Renderer::~Renderer() {
    // The window should outlive the renderer; if it went first, the GL calls
    // below have no context and do nothing.
    if (impl_->window.isOpen() && !impl_->options.nullDevice) impl_->window.MakeCurrent();
    if (impl_->inFlight) impl_->api.DeleteSync(impl_->inFlight);
    impl_->ui.reset();
    impl_->scene.reset();
    impl_->target.reset();
    impl_->meshes.reset();
    impl_->textures.reset();
}

bool Renderer::ok() const { return impl_->ok; }
bool Renderer::hasFrame() const { return impl_->hasFrame; }

void Renderer::Render(Scene* scene, const UIDrawList* ui) {
    Impl& m = *impl_;
    if (!m.ok) return;
    int w = m.options.nullDevice ? Screen::width() : m.window.drawableWidth();
    int h = m.options.nullDevice ? Screen::height() : m.window.drawableHeight();
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!m.target->Ensure(w, h, m.samples)) {
        // Without multisampling the frame may still fit.
        if (m.samples == 0 || !m.target->Ensure(w, h, 0)) return;
        m.samples = 0;
    }
    m.target->BindForDrawing();
    m.width = w;
    m.height = h;
    m.stats = {};
    m.stats.frame = ++m.frame;
    m.scene->Draw(scene, w, h, m.options.background, *m.textures, *m.meshes, m.stats);
    if (ui) m.ui->Draw(*ui, w, h, *m.textures, m.stats);
    m.scene->DrawOverUI(scene, m.stats);
    // Resolving waits for the frame to be drawn, so it is left to whoever
    // needs the pixels.
    m.resolved = false;
    if ((m.frame & 63) == 0) m.meshes->Collect();
    m.hasFrame = true;
}

void Renderer::Present() {
    Impl& m = *impl_;
    if (!m.ok || !m.hasFrame) return;
    // Offscreen there is nothing to show, and swapping would only wait for the GPU.
    if (!m.windowed) return;
    m.EnsureResolved();
    // Earlier errors are not the copy's.
    if (!m.presentChecked)
        while (m.api.GetError() != GL_NO_ERROR) {
        }
    m.target->BlitToWindow();
    m.window.SwapBuffers();
    if (!m.presentChecked) {
        // A copy into the window that GL refuses fails silently and leaves the
        // window black for the whole session: say so once.
        m.presentChecked = true;
        GLenum e = m.api.GetError(), first = e;
        while (e != GL_NO_ERROR) e = m.api.GetError();
        if (first != GL_NO_ERROR)
            spdlog::error("render: the frame could not be shown in the window (GL error 0x{:04x}); the window stays blank",
                          first);
        else
            spdlog::info("render: frames reach the window");
    }
    // Swapping need not wait for the GPU (SDL's offscreen surfaces never do),
    // and a software rasterizer then queues every frame the CPU sends without
    // bound, hundreds of megabytes a minute: keep at most one frame in flight.
    // The browser paces frames itself and WebGL allows no blocking wait (its
    // glClientWaitSync also takes the timeout in two halves, so a call through
    // the looked-up pointer would not even match).
#ifndef __EMSCRIPTEN__
    if (m.inFlight) {
        m.api.ClientWaitSync(m.inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        m.api.DeleteSync(m.inFlight);
    }
    m.inFlight = m.api.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

void Renderer::Finish() {
    if (impl_->ok) impl_->api.Finish();
}

bool Renderer::ReadPixels(Bitmap& out) {
    Impl& m = *impl_;
    if (!m.ok || !m.hasFrame || m.options.nullDevice) return false;
    m.EnsureResolved();
    return m.target->Read(out);
}

bool Renderer::Screenshot(const std::string& path) {
    Bitmap img;
    if (!ReadPixels(img)) {
        spdlog::error("render: no frame to write to {}", path);
        return false;
    }
    if (!img.SavePng(path)) {
        spdlog::error("render: cannot write {}", path);
        return false;
    }
    return true;
}

void Renderer::RegisterTexture(const std::string& path, const Bitmap& image) {
    if (impl_->ok) impl_->textures->Register(path, image);
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
std::string Renderer::description() const { return impl_->description; }

}  // namespace engine
