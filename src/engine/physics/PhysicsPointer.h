// PhysicsPointer: turns the pointer's state and ray, one call per frame, into
// press / drag / release calls on the PointerHandler components of the object
// whose collider the press hit. The ray comes from the caller (the camera), so
// this side knows nothing of cameras or screens.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PointerHandler.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsPointer {
public:
    // `held`: the primary pointer is down this frame. A press begins on the
    // frame it goes down (unless `blocked`, when the UI has it) and hits the
    // nearest collider on the ray within the mask, press areas included
    // (Physics::PointerRaycast).
    void Process(bool held, const Vector3& rayOrigin, const Vector3& rayDirection, bool blocked = false);
    // Ends the current press with a release, as if the pointer came up.
    void Cancel();

    // The object that received the current press (the one it was handed on
    // to, if it was), or null.
    GameObject* pressedObject() const { return pressedObject_.Get(); }

    float maxDistance = Physics::kInfinity;
    int layerMask = Physics::kDefaultRaycastLayers;

private:
    enum class Call { Press, Drag, Release };
    void Send(Call call, const Vector3& origin, const Vector3& direction);
    // The first handler's PressTarget on the pressed objects, or null.
    GameObject* RedirectOf(const RaycastHit& hit) const;

    bool wasHeld_ = false;
    bool pressing_ = false;
    Ref<GameObject> pressedObject_;
    Ref<GameObject> pressedBodyObject_;
    Ref<Collider> pressCollider_;
    Ref<Rigidbody> pressBody_;
    Vector3 pressPoint_{}, pressNormal_{};
    float pressDistance_ = 0;
    Vector3 lastOrigin_{}, lastDirection_{0, 0, 1};
};

}  // namespace engine
