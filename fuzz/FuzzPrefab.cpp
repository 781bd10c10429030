// Prefab, level and scene JSON is read from the asset folder, and levels are
// made by tools and by hand, so the loader must refuse any text with a
// LoadError and leave the template scene as it found it. A text with an
// "objects" array loads as a scene into a live scene, the rest as a prefab.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzProcess.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"

namespace {

struct World {
    World() {
        SetUpFuzzProcess("prefab");
    }
    engine::Engine engine{true};
    // Nested prefabs come from the real asset folder.
    engine::PrefabLoader loader{CUPDROP_ASSET_DIR};
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    engine::Json j = engine::Json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    engine::Scene& templates = w.engine.templates();
    const size_t before = templates.rootCount();
    const bool scene = j.is_object() && j.contains("objects");
    try {
        if (scene) {
            for (engine::GameObject* g : w.loader.LoadScene(w.engine.scene(), templates, j, "fuzz.json"))
                w.engine.scene().DestroyImmediate(g);
        } else {
            w.loader.BuildPrefab(templates, j, "fuzz.json");
        }
    } catch (const engine::LoadError&) {
        if (templates.rootCount() != before) {
            std::fprintf(stderr, "a failed load left %zu templates behind\n", templates.rootCount() - before);
            std::abort();
        }
    }
    while (templates.rootCount() > before) templates.DestroyImmediate(templates.root(templates.rootCount() - 1));
    w.engine.scene().FlushDestroys();
    engine::Log::ClearCaptured();
    return 0;
}
