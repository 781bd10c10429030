// OperateManager: the drag-to-turn variant that turns every object tagged
// "Player" about its own z axis instead of its own transform.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PointerHandler.h"

class OperateManager : public engine::Component, public engine::PointerHandler {
    CUPDROP_COMPONENT(OperateManager)
public:
    static void Reflect(engine::TypeBuilder<OperateManager>& t);

    float sensitivity = 200;
    engine::Vector3 lastPos{};
    static inline float RotationValue = 0;
    // The "Player" objects found at the last physics step.
    std::vector<engine::Ref<engine::GameObject>> cups;

    void Awake() override;
    void FixedUpdate() override;
    void OnPointerPress(const engine::PhysicsPointerEvent& e) override;
    void OnPointerDrag(const engine::PhysicsPointerEvent& e) override;
};
