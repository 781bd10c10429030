// GLSL sources of the renderer, written once for GLSL ES 3.00; the desktop
// 3.30 core header is swapped in when the context is desktop GL.
#pragma once

#include <string>

namespace engine::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUIVertex;
extern const char* const kUIFragment;

// The version line and precision for the context, then the body.
std::string WithHeader(const char* body, bool gles, bool fragment);

}  // namespace engine::shaders
