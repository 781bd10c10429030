// Light: the scene's one directional light (shining along its transform's
// forward) and the ambient around it: a sky colour from above fading to a
// ground colour from below. With no enabled light the renderer uses a warm
// default from above and in front.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/EnabledSet.h"

namespace engine {

class Light : public Component {
    CUPDROP_COMPONENT(Light)
public:
    static void Reflect(TypeBuilder<Light>& t);

    Color color = Color::FromHex(0xFFF1DC);
    float intensity = 0.78f;
    Color skyColor = Color::FromHex(0xDDEBFF);
    Color groundColor = Color::FromHex(0xF2D9C4);
    float ambientIntensity = 0.5f;

    // The first enabled light of the active scene, or null.
    static Light* main();
    static const EnabledSet<Light>& Enabled();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
