/*
 * Keeps the enabled lights in one shared set, which OnEnable and OnDisable maintain, and picks
 * from it the light that main() returns.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Never destroyed: components may leave it while statics are being torn down.
EnabledSet<Light>& LightSet() {
    static auto* s = new EnabledSet<Light>();
    return *s;
}
}  // namespace

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("skyColor", &Light::skyColor)
        .Field("groundColor", &Light::groundColor)
        .Field("ambientIntensity", &Light::ambientIntensity);
}

void Light::OnEnable() { LightSet().Add(this); }
void Light::OnDisable() { LightSet().Remove(this); }
const EnabledSet<Light>& Light::Enabled() { return LightSet(); }

Light* Light::main() {
    Light* found = nullptr;
    Scene* active = Scene::Active();
    LightSet().ForEach([&](Light* l) {
        // ForEach has no early exit, so !found is what keeps the first match in enabling order.
        // With no active scene any enabled light qualifies.
        if (!found && (!active || l->scene() == active)) found = l;
    });
    return found;
}

}  // namespace engine
