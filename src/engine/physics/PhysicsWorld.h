// PhysicsWorld: the simulation of one live scene. PhysicsSystem makes one for
// the running scene and drives it through the fixed step:
//   SyncBeforeStep   kinematic and moved bodies take their transforms
//   Step(dt)         one simulation step of exactly dt, no interpolation
//   SyncAfterStep    transforms take the dynamic bodies' poses
//   DispatchCallbacks trigger and collision callbacks (see PhysicsCallbacks.h)
// Components find the world of their scene themselves when they are enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine {

class Scene;

namespace physics_internal {
class WorldImpl;
}

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    // Bit b of row a: layers a and b collide.
    uint32_t layerCollisionMask[Physics::kLayerCount];
    PhysicsSettings();
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene* scene, const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world simulating a scene, or null.
    static PhysicsWorld* ForScene(const Scene* scene);
    Scene* scene() const;

    void SyncBeforeStep();
    void Step(float dt);
    void SyncAfterStep();
    void DispatchCallbacks();
    // All four, as the engine's fixed step runs them.
    void Simulate(float dt);

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = Physics::kInfinity,
                                      int layerMask = Physics::kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // See Physics::PointerRaycast.
    std::optional<RaycastHit> PointerRaycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Physics::kInfinity,
                                             int layerMask = Physics::kDefaultRaycastLayers);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance = Physics::kInfinity,
                                       int layerMask = Physics::kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = Physics::kAllLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    void SyncTransforms();

    const PhysicsSettings& settings() const;
    void SetGravity(const Vector3& g);
    void SetQueriesHitTriggers(bool value);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // For tests and benchmarks: objects in the simulation (pointer-only
    // colliders are not), objects only the pointer sees, steps taken.
    size_t simulatedObjectCount() const;
    size_t pointerOnlyObjectCount() const;
    uint64_t stepCount() const;

    physics_internal::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_internal::WorldImpl> impl_;
};

}  // namespace engine
