/*
 * Static front for the physics world of the active scene. Each call looks the world up again
 * through world(), so nothing is cached across scene changes, and then forwards its arguments
 * unchanged. When there is no world, queries return empty results, getters return default values
 * and setters do nothing. The type registration for the physics components is here too.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// Derived from the collider on each call, so a hit without a collider gives null.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

PhysicsWorld* Physics::world() { return PhysicsWorld::ForScene(Scene::Active()); }

// An empty result means either that nothing was hit or that there is no world; callers cannot tell
// the two apart.
std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = world();
    return w ? w->Raycast(origin, direction, maxDistance, layerMask, triggers) : std::nullopt;
}

std::optional<RaycastHit> Physics::PointerRaycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  int layerMask) {
    PhysicsWorld* w = world();
    return w ? w->PointerRaycast(origin, direction, maxDistance, layerMask) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = world();
    return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsWorld* w = world();
    return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

// Without a world this reads the default from a fresh PhysicsSettings, so a value passed to
// SetGravity at such a time does not show up here.
Vector3 Physics::gravity() {
    PhysicsWorld* w = world();
    return w ? w->settings().gravity : PhysicsSettings{}.gravity;
}

void Physics::SetGravity(const Vector3& g) {
    if (PhysicsWorld* w = world()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = world();
    return w ? w->settings().queriesHitTriggers : true;
}

// Changes only the active scene's world. Queries that pass Ignore or Collide state their own
// choice; UseGlobal is the one that follows this value.
void Physics::SetQueriesHitTriggers(bool value) {
    if (PhysicsWorld* w = world()) w->SetQueriesHitTriggers(value);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = world()) w->IgnoreLayerCollision(a, b, ignore);
}

// With no world no pair counts as ignored, so the answer is false.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = world();
    return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = world()) w->SyncTransforms();
}

// Core types are registered first, then Collider ahead of the four shapes that name it as their
// base. A new shape belongs after Collider and has to name it in the same way.
void RegisterPhysicsTypes() {
    RegisterCoreTypes();
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<SphereCollider, Collider>();
    TypeRegistry::Register<BoxCollider, Collider>();
    TypeRegistry::Register<CapsuleCollider, Collider>();
    TypeRegistry::Register<MeshCollider, Collider>();
}

}  // namespace engine
