// render_demo: opens the window (or an offscreen one), draws the demo scene
// for a moment and writes a screenshot.
//   render_demo [--offscreen] [--window WxH] [--seconds S] [--out FILE]
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoScene.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/InputSystem.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIDrawListBuilder.h"

using namespace engine;

// Returns 2 for bad arguments, 1 when the window, the renderer or the screenshot fails, and 0 once
// the image is written.
int main(int argc, char** argv) {
    Log::Init();
    WindowOptions wo;
    std::string out = "render_demo.png";
    float seconds = 0.9f;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--offscreen") {
            wo.offscreen = true;
        } else if (a == "--window" && i + 1 < argc) {
            // The i + 1 < argc test in the branch keeps ++i inside argv; an option given last
            // without its value falls through to the usage message.
            if (!WindowOptions::ParseSize(argv[++i], wo.width, wo.height)) {
                std::fprintf(stderr, "--window expects WxH\n");
                return 2;
            }
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::stof(argv[++i]);
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: render_demo [--offscreen] [--window WxH] [--seconds S] [--out FILE]\n");
            return 2;
        }
    }

    // Declared before the engine, so it is destroyed after it: the systems added below are handed
    // this window.
    Window window;
    if (!window.Open(wo)) {
        std::fprintf(stderr, "render_demo: no window: %s\n", window.failure().c_str());
        return 1;
    }
    Engine engine(false);
    engine.AddSystem(std::make_unique<InputSystem>(engine, &window));
    RendererOptions ro;
    ro.assetRoot = CUPDROP_ASSET_DIR;
    auto* rs = engine.AddSystem(std::make_unique<RenderSystem>(window, ro));
    if (!rs->renderer().ok()) return 1;
    UIDrawList ui;
    // Captures by reference and returns a pointer to `ui`, so the list must outlive the frames
    // that draw it. Its storage is reused from one build to the next.
    rs->SetUISource([&]() -> const UIDrawList* {
        UIDrawListBuilder::Build(engine.scene(), ui);
        return &ui;
    });
    demo::BuildDemoScene(engine.scene(), engine.templates());

    // A fixed frame time, so every run shows the confetti at the same moment.
    int frames = static_cast<int>(seconds * 60.0f);
    // The frame count is truncated: 0.9 seconds gives 54 frames, while 0.01 gives 0 and goes
    // straight to the screenshot. A quit request ends the loop early, but the screenshot is still
    // taken.
    for (int f = 0; f < frames && !engine.quitRequested(); ++f) engine.RunFrame(1.0f / 60.0f);
    if (!rs->Screenshot(out)) return 1;
    std::printf("%s: %dx%d via %s, %s\n", out.c_str(), rs->renderer().width(), rs->renderer().height(),
                window.videoDriver().c_str(), rs->renderer().description().c_str());
    // Called while `ui` and the window both still exist; `ui` was declared after the engine and
    // would otherwise be destroyed first.
    engine.Shutdown();
    return 0;
}
