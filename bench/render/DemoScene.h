// A small level-like scene for the demo and the benchmarks: a tilted glass
// container with balls, cups on a floor, confetti, sparkles, and a
// level-complete panel on the UI canvas.
#pragma once

#include "engine/core/Scene.h"

namespace demo {

struct DemoOptions {
    int balls = 6;
    int extraMeshes = 0;  // more balls on the floor, to reach a mesh count
    bool ui = true;
    int uiQuads = 0;      // extra small rounded quads, to reach a quad count
};

// Registers the types it needs and builds into `scene`.
void BuildDemoScene(engine::Scene& scene, engine::Scene& templates, const DemoOptions& options = {});

// The rotation that looks along `dir` with the world's up kept up.
engine::Quaternion LookRotation(const engine::Vector3& dir);

}  // namespace demo
