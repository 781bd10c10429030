// One hit of a physics ray. The pointers are valid until the scene changes
// (a destroy, a disable); keep a Ref to hold on to a hit object longer.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    // The Rigidbody the collider belongs to, if any.
    Rigidbody* rigidbody = nullptr;
    // The Rigidbody's transform when there is one, else the collider's.
    Transform* transform = nullptr;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;

    GameObject* gameObject() const;
};

}  // namespace engine
