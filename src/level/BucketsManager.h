// BucketsManager: the container the player turns by dragging sideways. The
// rate is sampled from the pointer every frame of a press on the container's
// collider and applied at every physics step, so one frame's travel keeps
// turning the container until the next sample.
//
// The press lands on the container's collider; at its start the container
// takes a press area (a pointer-only box round every visible part of it, in
// its own axes), so a finger on its face or on the balls inside grabs it as
// surely as one on a wall. Balls and the rest of the physics never meet it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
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
    void Start() override;
    void FixedUpdate() override;
    void OnPointerPress(const engine::PhysicsPointerEvent& e) override;
    void OnPointerDrag(const engine::PhysicsPointerEvent& e) override;

    // The pointer in viewport coordinates of the main camera (0..1 across the
    // screen); the pixel position when there is no camera.
    static engine::Vector3 PointerViewportPosition();
    // Whether the drag may turn anything at this step: no screen showing and
    // the primary pointer held.
    static bool CanTurn();

    // The press area, or null before the start or for a container with
    // nothing to show.
    engine::BoxCollider* pressArea() const { return pressArea_.Get(); }
    // Whether a world point lies inside the press area, grown by `margin`.
    bool Holds(const engine::Vector3& worldPoint, float margin = 0) const;

private:
    void FitPressArea();

    engine::Ref<engine::BoxCollider> pressArea_;
};
