// Registers the drawing components (and MeshFilter) with the type registry,
// so prefabs can name them.
#pragma once

namespace engine {

void RegisterRenderTypes();

}  // namespace engine
