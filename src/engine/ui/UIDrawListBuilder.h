// Builds the frame's UIDrawList from the scene: every root canvas in sorting
// order, each walked in hierarchy order, every enabled Graphic adding its
// quads. The renderer calls Build once a frame in its Draw phase; it needs no
// GL, so tests and benchmarks run it headless.
#pragma once

#include "engine/ui/UIDrawList.h"

namespace engine {

class Scene;

class UIDrawListBuilder {
public:
    // Clears `out` and fills it. Returns the number of graphics drawn.
    static size_t Build(const Scene& scene, UIDrawList& out);
};

}  // namespace engine
