#include "engine/render/Renderer.h"

#include <spdlog/spdlog.h>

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
    int samples = 0;
    std::string description;
    std::unique_ptr<gl::TextureCache> textures;
    std::unique_ptr<gl::MeshCache> meshes;
    std::unique_ptr<gl::FrameTarget> target;
    std::unique_ptr<gl::ScenePass> scene;
    std::unique_ptr<gl::UIPass> ui;
    RenderStats stats;
    uint64_t frame = 0;

    Impl(Window& w, RendererOptions o) : window(w), options(std::move(o)) {}
};

Renderer::Renderer(Window& window, RendererOptions options)
    : impl_(std::make_unique<Impl>(window, std::move(options))) {
    Impl& m = *impl_;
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
    auto str = [&](GLenum e) {
        const GLubyte* s = m.api.GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    m.description = str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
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
    if (impl_->window.isOpen()) impl_->window.MakeCurrent();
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
    int w = std::max(m.window.drawableWidth(), 1), h = std::max(m.window.drawableHeight(), 1);
    if (!m.target->Ensure(w, h, m.samples)) {
        // Without multisampling the frame may still fit.
        if (m.samples == 0 || !m.target->Ensure(w, h, 0)) return;
        m.samples = 0;
    }
    m.stats = {};
    m.stats.frame = ++m.frame;
    m.target->BindForDrawing();
    m.scene->Draw(scene, w, h, m.options.background, *m.textures, *m.meshes, m.stats);
    if (ui) m.ui->Draw(*ui, w, h, *m.textures, m.stats);
    m.target->Resolve();
    if ((m.frame & 63) == 0) m.meshes->Collect();
    m.hasFrame = true;
}

void Renderer::Present() {
    Impl& m = *impl_;
    if (!m.ok || !m.hasFrame) return;
    if (!m.window.offscreen()) m.target->BlitToDefault(m.window.drawableWidth(), m.window.drawableHeight());
    m.window.SwapBuffers();
}

void Renderer::Finish() {
    if (impl_->ok) impl_->api.Finish();
}

bool Renderer::ReadPixels(Bitmap& out) {
    Impl& m = *impl_;
    if (!m.ok || !m.hasFrame) return false;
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

int Renderer::width() const { return impl_->target ? impl_->target->width() : 0; }
int Renderer::height() const { return impl_->target ? impl_->target->height() : 0; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
std::string Renderer::description() const { return impl_->description; }

}  // namespace engine
