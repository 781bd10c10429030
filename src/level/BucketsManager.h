// BucketsManager: the container the player turns by dragging sideways. The
// rate is sampled from the pointer every frame of a press on the container's
// collider and applied at every physics step, so one frame's travel keeps
// turning the container until the next sample.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PointerHandler.h"

class BucketsManager : public engine::Component, public engine::PointerHandler {
    CUPDROP_COMPONENT(BucketsManager)
public:
    static void Reflect(engine::TypeBuilder<BucketsManager>& t);

    float sensitivity = 200;
    engine::Vector3 lastPos{};
    // Shared by every container; cleared when one is created, never at release.
    static inline float RotationValue = 0;

    void Awake() override;
    void FixedUpdate() override;
    void OnPointerPress(const engine::PhysicsPointerEvent& e) override;
    void OnPointerDrag(const engine::PhysicsPointerEvent& e) override;

    // The pointer in viewport coordinates of the main camera (0..1 across the
    // screen); the pixel position when there is no camera.
    static engine::Vector3 PointerViewportPosition();
    // Whether the drag may turn anything at this step: no screen showing and
    // the primary pointer held.
    static bool CanTurn();
};
