// Drawing benchmarks.
//   BM_DrawFrame: time of RenderSystem::Draw() for a level-like scene of 30
//     meshes and 200 UI quads, offscreen. The GPU wait (glFinish) happens
//     outside the timed part. On Mesa's software renderer the driver's vertex
//     work runs inside the GL calls on this thread, so this is an upper bound.
//   BM_DrawFrameNoGL: the same frame on the null device: the renderer's own
//     work (culling, sorting, uniforms, particle and UI vertices), no driver.
//   BM_StartupToFirstFrame / BM_BareSdlStartup: from nothing to the first
//     frame swapped in a window (run under Xvfb; offscreen without a display):
//     our window, renderer, scene and first frame, next to a bare SDL2 + GLES
//     window that clears and swaps once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <SDL.h>

#include "DemoScene.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIDrawListBuilder.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

struct DrawBench {
    Window window;
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    UIDrawList ui;
    int meshes = 0, quads = 0;

    bool Setup(bool nullDevice) {
        Log::Init(true);
        WindowOptions o;
        o.offscreen = true;
        if (nullDevice)
            Screen::SetSize(o.width, o.height);
        else if (!window.Open(o))
            return false;
        engine = std::make_unique<Engine>(false);
        RendererOptions ro;
        ro.assetRoot = CUPDROP_ASSET_DIR;
        ro.nullDevice = nullDevice;
        rs = engine->AddSystem(std::make_unique<RenderSystem>(window, ro));
        if (!rs->renderer().ok()) return false;
        rs->SetUISource([this]() -> const UIDrawList* {
            UIDrawListBuilder::Build(engine->scene(), ui);
            return &ui;
        });
        // The demo scene has 16 meshes and a panel of a few dozen quads; fill
        // up to 30 meshes and 200 quads.
        demo::DemoOptions d;
        d.extraMeshes = 14;
        d.uiQuads = 0;
        demo::BuildDemoScene(engine->scene(), engine->templates(), d);
        engine->RunFrames(30);  // confetti in the air, glyphs rasterised, buffers made
        int base = static_cast<int>(ui.indices.size() / 6);
        engine->SetScene(std::make_unique<Scene>("Main", true));
        d.uiQuads = std::max(0, 200 - base);
        demo::BuildDemoScene(engine->scene(), engine->templates(), d);
        engine->RunFrames(30);
        meshes = rs->renderer().stats().meshesDrawn;
        quads = static_cast<int>(ui.indices.size() / 6);
        return true;
    }
};

void DrawFrame(benchmark::State& state, bool nullDevice) {
    DrawBench b;
    if (!b.Setup(nullDevice)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.rs->Draw();
        auto t1 = Clock::now();
        b.rs->renderer().Finish();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["meshes"] = b.meshes;
    state.counters["ui_quads"] = b.quads;
    state.counters["draw_calls"] = b.rs->renderer().stats().drawCalls;
}

void BM_DrawFrame(benchmark::State& state) { DrawFrame(state, false); }
BENCHMARK(BM_DrawFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DrawFrameNoGL(benchmark::State& state) { DrawFrame(state, true); }
BENCHMARK(BM_DrawFrameNoGL)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupToFirstFrame(benchmark::State& state) {
    Log::Init(true);
    state.SetLabel(HaveDisplay() ? "window" : "offscreen (no display)");
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            Window window;
            WindowOptions o;
            o.offscreen = !HaveDisplay();
            if (!window.Open(o)) {
                state.SkipWithError("no window");
                return;
            }
            Engine engine(false);
            auto* rs = engine.AddSystem(std::make_unique<RenderSystem>(window, RendererOptions{CUPDROP_ASSET_DIR}));
            UIDrawList ui;
            rs->SetUISource([&]() -> const UIDrawList* {
                UIDrawListBuilder::Build(engine.scene(), ui);
                return &ui;
            });
            demo::BuildDemoScene(engine.scene(), engine.templates());
            engine.RunFrame(1.0f / 60.0f);  // draws and swaps
            rs->renderer().Finish();
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
            engine.Shutdown();
        }
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BareSdlStartup(benchmark::State& state) {
    state.SetLabel(HaveDisplay() ? "window" : "offscreen (no display)");
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!HaveDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError("no video");
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                         SDL_WINDOW_OPENGL | (HaveDisplay() ? 0 : SDL_WINDOW_HIDDEN));
        SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
        if (!c) {
            state.SkipWithError("no GL context");
            return;
        }
        using ClearColorFn = void (*)(float, float, float, float);
        using ClearFn = void (*)(unsigned);
        using FinishFn = void (*)();
        auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
        auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
        auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
        clearColor(0.8f, 0.9f, 1.0f, 1.0f);
        clear(0x00004000);  // GL_COLOR_BUFFER_BIT
        SDL_GL_SwapWindow(w);
        finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}
BENCHMARK(BM_BareSdlStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
