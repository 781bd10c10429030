// ScrollingUVs: slides a texture of the renderer on the same object, after
// every frame's updates. The offset is never wrapped; the texture repeats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

class ScrollingUVs : public engine::Component {
    CUPDROP_COMPONENT(ScrollingUVs)
public:
    static void Reflect(engine::TypeBuilder<ScrollingUVs>& t);

    int32_t materialIndex = 0;
    engine::Vector2 uvAnimationRate{1, 0};
    std::string textureName = "_MainTex";
    bool enableRenderer = false;
    std::vector<engine::MaterialPtr> materials;
    engine::Vector2 uvOffset{0, 0};

    void Start() override;
    void LateUpdate() override;
};
