// render_fixture: draws the fixed test scene once, offscreen, and writes it as
// PNG. The render tests run it to compare desktop GL with OpenGL ES.
//   render_fixture --out FILE [--desktop-gl]
#include <cstdio>
#include <string>

#include "FixedScene.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Renderer.h"

using namespace engine;

int main(int argc, char** argv) {
    WindowOptions wo;
    wo.width = rendertest::kFixedWidth;
    wo.height = rendertest::kFixedHeight;
    wo.offscreen = true;
    wo.resizable = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--desktop-gl")
            wo.desktopGl = true;
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: render_fixture --out FILE [--desktop-gl]\n");
        return 2;
    }
    Window window;
    if (!window.Open(wo)) {
        std::fprintf(stderr, "render_fixture: no window: %s\n", window.failure().c_str());
        return 1;
    }
    int rc = 1;
    {
        Renderer renderer(window, {});
        Scene scene("Fixed", true);
        Scene::SetActive(&scene);
        rendertest::BuildFixedScene(scene);
        UIDrawList ui;
        rendertest::BuildFixedUI(ui);
        renderer.Render(&scene, &ui);
        if (renderer.ok() && renderer.Screenshot(out)) {
            std::printf("%s via %s\n", out.c_str(), window.videoDriver().c_str());
            rc = 0;
        }
        renderer.Present();
        Scene::SetActive(nullptr);
    }
    return rc;
}
