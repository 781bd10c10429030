// Rigidbody: puts its object (and the colliders of its subtree that have no
// Rigidbody of their own) under the physics simulation.
//   dynamic    moved by forces and contacts; its transform takes the pose after
//              every step. Moving the transform by code teleports it.
//   kinematic  follows its transform at every step and pushes dynamic bodies
//              out of the way, as a turned container pushes its balls.
// Values set before the body is in a world (velocity, say) are applied when it
// joins. The body joins when the component is enabled on an active object
// and leaves when it is disabled, deactivated or destroyed.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace physics_internal {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_internal

// Axes the simulation may not move or turn the body along (world axes). Balls
// are kept in the level's plane with FreezePositionZ.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

// Continuous detection sweeps fast bodies between steps so that small balls
// do not pass through thin walls; every continuous mode works the same here.
enum class CollisionDetectionMode : int32_t { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

enum class ForceMode {
    Force,           // mass × distance / time², applied over the step
    Acceleration,    // distance / time², ignores mass
    Impulse,         // mass × distance / time, at once
    VelocityChange,  // distance / time, at once, ignores mass
};

// Prefab JSON takes these as a number or by name: "constraints": ["FreezePositionZ",
// "FreezeRotationX"], "collisionDetectionMode": "Continuous".
template <>
struct FieldTraits<RigidbodyConstraints> {
    static Json ToJson(const RigidbodyConstraints& v);
    static void FromJson(RigidbodyConstraints& v, const Json& j, LoadContext& ctx);
    static void Copy(RigidbodyConstraints& dst, const RigidbodyConstraints& src, const CopyContext&) { dst = src; }
};
template <>
struct FieldTraits<CollisionDetectionMode> {
    static Json ToJson(const CollisionDetectionMode& v);
    static void FromJson(CollisionDetectionMode& v, const Json& j, LoadContext& ctx);
    static void Copy(CollisionDetectionMode& dst, const CollisionDetectionMode& src, const CopyContext&) { dst = src; }
};

class Rigidbody : public Component {
    CUPDROP_COMPONENT(Rigidbody)
public:
    static void Reflect(TypeBuilder<Rigidbody>& t);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    // Linear and angular drag: the share of velocity lost per second, roughly
    // v' = v / (1 + drag × dt) per step.
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode m);

    // Velocity of the centre of mass (m/s) and angular velocity (radians/s, world axes).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);

    // Forces last until the next step; impulses change the velocity at once.
    // Both wake the body. Ignored while the body is not in a world, and for
    // kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);

    // A sleeping body stands still (its velocity is cleared) until something
    // touches it, a force reaches it or it is woken.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The object's pose as the simulation holds it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies: the pose to reach by the next step (the same as
    // setting the transform). Dynamic bodies: a teleport.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_internal::WorldImpl;

    void BodyChanged();

    physics_internal::BodyRecord* record_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    // Held while there is no body in a world.
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
};

}  // namespace engine
