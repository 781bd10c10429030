// Collider: the shape of an object for physics. A collider belongs to the
// nearest enabled Rigidbody on its object or above it (a compound of every
// collider of that body's subtree); with no Rigidbody above it is static.
// Shapes follow the transform's lossy scale. A trigger raises trigger
// callbacks instead of pushing anything.
//
// Material: friction and bounciness of two touching colliders combine by
// averaging; rollingFriction (for balls) slows rolling. A compound body uses
// the material of its first collider, and collides by its Rigidbody object's
// layer; queries look at each collider's own layer.
//
// A pointer-only collider (a press area) is seen by the pointer's ray alone
// (Physics::PointerRaycast): it is never simulated, touches nothing, raises no
// callbacks and is missed by every other query, so adding one changes no
// body's motion.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

namespace engine {

class Rigidbody;
template <class T>
class TypeBuilder;

namespace physics_internal {
struct ColliderRecord;
class ContactTracker;
class WorldImpl;
}  // namespace physics_internal

class Collider : public Component {
    CUPDROP_COMPONENT(Collider)
public:
    static void Reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    bool pointerOnly() const { return pointerOnly_; }
    void SetPointerOnly(bool value);
    // Offset of the shape in the object's local space (scaled with it).
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);

    float friction() const { return friction_; }
    void SetFriction(float value);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float value);
    float rollingFriction() const { return rollingFriction_; }
    void SetRollingFriction(float value);

    // The Rigidbody this collider moves with, or null when static.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape as the world last placed it; empty
    // while the collider is not in a world.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses call this when a shape parameter changes.
    void ShapeChanged();

private:
    friend class physics_internal::ContactTracker;
    friend class physics_internal::WorldImpl;

    void MaterialChanged();
    void Readd();

    physics_internal::ColliderRecord* record_ = nullptr;
    bool isTrigger_ = false;
    bool pointerOnly_ = false;
    Vector3 center_{};
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    float rollingFriction_ = 0.0f;
};

}  // namespace engine
