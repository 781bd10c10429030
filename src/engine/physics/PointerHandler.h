// Pointer presses on colliders. A component takes part by also deriving from
// PointerHandler; PhysicsPointer calls every enabled one on the object whose
// collider the press ray hit (and on that collider's Rigidbody object).
//   press    the frame the pointer went down over the collider
//   drag     every later frame while it stays down, moved or not, wherever it is
//   release  the frame it comes up (or the press is cancelled)
// A handler may hand a press on to another object (PressTarget): a small
// piece lying in a bigger one lets the bigger one take the finger.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class GameObject;

struct PhysicsPointerEvent {
    // This frame's pointer ray.
    Vector3 rayOrigin{};
    Vector3 rayDirection{};
    // The hit that started the press, its pointers looked up afresh for this
    // call (null where that collider or body has gone since).
    RaycastHit pressHit;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    // Asked when a press lands on this handler's object, before any call: an
    // object that takes the whole press instead (press, drag and release go
    // to its handlers, and to no one here), or null to keep it.
    virtual GameObject* PressTarget(const RaycastHit& hit) {
        (void)hit;
        return nullptr;
    }
    virtual void OnPointerPress(const PhysicsPointerEvent& e) { (void)e; }
    virtual void OnPointerDrag(const PhysicsPointerEvent& e) { (void)e; }
    virtual void OnPointerRelease(const PhysicsPointerEvent& e) { (void)e; }
};

}  // namespace engine
