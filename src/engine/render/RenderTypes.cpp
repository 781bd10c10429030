/*
 * Registers each component type of the drawing side by hand; a new one needs its own line here,
 * and this must run before data naming these types is loaded.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<ParticleSystem>();
}

}  // namespace engine
