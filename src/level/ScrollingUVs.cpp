/*
 * Start() takes a snapshot of the renderer's materials and enabled state, and LateUpdate() works
 * only from that snapshot, adding rate times frame time to the offset and writing it to one
 * material.
 */
#include "level/ScrollingUVs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

void ScrollingUVs::Reflect(engine::TypeBuilder<ScrollingUVs>& t) {
    t.Field("materialIndex", &ScrollingUVs::materialIndex)
        .Field("uvAnimationRate", &ScrollingUVs::uvAnimationRate)
        .Field("textureName", &ScrollingUVs::textureName)
        .Field("enableRenderer", &ScrollingUVs::enableRenderer)
        .Field("uvOffset", &ScrollingUVs::uvOffset);
}

void ScrollingUVs::Start() {
    auto* r = gameObject()->GetComponent<engine::MeshRenderer>();
    enableRenderer = r && r->enabled();
    materials = r ? r->materials : std::vector<engine::MaterialPtr>{};
}

void ScrollingUVs::LateUpdate() {
    float dt = engine::Time::deltaTime();
    // The offset advances even when nothing is drawn: a rate of 0.5 over a 0.02 s frame adds 0.01.
    uvOffset = engine::Vector2{uvOffset.x + uvAnimationRate.x * dt, uvOffset.y + uvAnimationRate.y * dt};
    if (!enableRenderer || materialIndex < 0 || static_cast<size_t>(materialIndex) >= materials.size()) return;
    if (const engine::MaterialPtr& m = materials[static_cast<size_t>(materialIndex)])
        m->SetTextureOffset(textureName, uvOffset);
}
