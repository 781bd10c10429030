// Registers the UI components with the type registry, so prefabs can name
// them and Instantiate can copy them. Safe to call more than once.
#pragma once

namespace engine {

void RegisterUITypes();

}  // namespace engine
