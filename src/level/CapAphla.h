// CapAphla: a cap that turns half-transparent while balls rest on it and
// takes its colours back when the last one leaves.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/render/Material.h"

class CapAphla : public engine::Component, public engine::PhysicsCallbacks {
    CUPDROP_COMPONENT(CapAphla)
public:
    static void Reflect(engine::TypeBuilder<CapAphla>& t);

    // The renderer's own materials (shared handles), taken at creation.
    std::vector<engine::MaterialPtr> materials;
    std::vector<engine::Color> defaultColor;
    // Balls touching the cap, each once.
    std::vector<engine::Ref<engine::GameObject>> stayQueue;

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};
