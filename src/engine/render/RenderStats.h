// What the last frame drew, for tests, benchmarks and the driver.
#pragma once

#include <cstdint>

namespace engine {

struct RenderStats {
    int cameras = 0;
    int meshesDrawn = 0;    // one per material pass
    int meshesCulled = 0;   // outside every camera's view
    int particles = 0;
    int uiCommands = 0;
    int uiTriangles = 0;
    int drawCalls = 0;
    uint64_t frame = 0;
};

}  // namespace engine
