// What a collision callback is told about a contact. Built for one call and
// valid during it only: copy what you need to keep.
#pragma once

#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    // Midway between the two surfaces.
    Vector3 point{};
    // Points away from the other collider, towards the one receiving the call.
    Vector3 normal{};
    // Distance between the surfaces along the normal; negative while they overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    // The collider that was hit, its Rigidbody (if any) and the object it stands
    // for: the Rigidbody's object when there is one, else the collider's.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the other side minus ours just before they met: an impact
    // reads as the speed it came in with, not the bounce.
    Vector3 relativeVelocity{};
    // Sum of the impulses the solver applied at the contacts in this step, as
    // they pushed the side receiving the call.
    Vector3 impulse{};
    // Empty for exits.
    std::span<const ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace engine
