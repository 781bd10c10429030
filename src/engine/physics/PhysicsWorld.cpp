/*
 * Keeps the list of which world simulates which scene and forwards the simulation and queries to
 * WorldImpl. A world is in the list from its construction to its destruction, which is how
 * colliders and the static Physics calls find it. A step has four stages that must run in order,
 * either one by one from the frame loop or together through Simulate.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

namespace {

// Which world simulates which scene. Components look their world up here when
// they are enabled, so the physics layer needs nothing from the app.
std::vector<std::pair<const Scene*, PhysicsWorld*>>& Worlds() {
    // Built on first use, so a world made during static initialisation still finds a ready list.
    static std::vector<std::pair<const Scene*, PhysicsWorld*>> worlds;
    return worlds;
}

}  // namespace

// All bits set means that every layer collides with every other until a pair is ignored.
PhysicsSettings::PhysicsSettings() { std::fill(std::begin(layerCollisionMask), std::end(layerCollisionMask), ~0u); }

PhysicsWorld::PhysicsWorld(Scene* scene, const PhysicsSettings& settings)
    : impl_(std::make_unique<physics_internal::WorldImpl>(scene, settings)) {
    // A second world for one scene is logged but still made, and being newer it is the one
    // ForScene returns from then on.
    if (ForScene(scene)) spdlog::error("A second physics world was made for scene '{}'", scene ? scene->name() : "");
    Worlds().emplace_back(scene, this);
    // Comes after the registration, so a lookup made while the scene is being adopted already
    // finds this world.
    impl_->AdoptScene();
}

PhysicsWorld::~PhysicsWorld() {
    auto& w = Worlds();
    // Leaves the list before the implementation is torn down, so no lookup during teardown can
    // return a half-destroyed world.
    w.erase(std::remove_if(w.begin(), w.end(), [this](const auto& e) { return e.second == this; }), w.end());
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::ForScene(const Scene* scene) {
    if (!scene) return nullptr;
    auto& w = Worlds();
    // Searched from the newest entry back, so the latest world wins if a scene has two. Once that
    // one is destroyed the older is found again.
    for (auto it = w.rbegin(); it != w.rend(); ++it)
        if (it->first == scene) return it->second;
    return nullptr;
}

Scene* PhysicsWorld::scene() const { return impl_->scene(); }

void PhysicsWorld::SyncBeforeStep() { impl_->Sync(true); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncAfterStep() { impl_->WriteBack(); }
void PhysicsWorld::DispatchCallbacks() { impl_->Dispatch(); }

// One whole step for callers without a frame loop. Transforms are read in before the step and
// results written back before the callbacks, so handlers see the new positions.
void PhysicsWorld::Simulate(float dt) {
    SyncBeforeStep();
    Step(dt);
    SyncAfterStep();
    DispatchCallbacks();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask, QueryTriggerInteraction triggers) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::PointerRaycast(const Vector3& origin, const Vector3& direction,
                                                       float maxDistance, int layerMask) {
    return impl_->PointerRaycast(origin, direction, maxDistance, layerMask);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
    return impl_->RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    return impl_->OverlapSphere(center, radius, layerMask, triggers);
}

// The same preparation that Collider::bounds runs before it reads a box.
void PhysicsWorld::SyncTransforms() { impl_->PrepareQuery(); }

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings(); }
void PhysicsWorld::SetGravity(const Vector3& g) { impl_->SetGravity(g); }
void PhysicsWorld::SetQueriesHitTriggers(bool value) { impl_->SetQueriesHitTriggers(value); }
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) { impl_->IgnoreLayerCollision(a, b, ignore); }

// A set bit b in the mask of layer a means the two collide, so ignored is the bit being clear. For
// a = 3 and b = 5 the test is mask[3] & 32, and a result of 0 returns true. Layers outside 0 to 31
// return false before the mask is indexed or the bit shifted, both of which would be undefined for
// them.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= Physics::kLayerCount || b >= Physics::kLayerCount) return false;
    return !(impl_->settings().layerCollisionMask[a] & (1u << b));
}

size_t PhysicsWorld::simulatedObjectCount() const { return impl_->simulatedObjectCount(); }
size_t PhysicsWorld::pointerOnlyObjectCount() const { return impl_->pointerOnlyObjectCount(); }
uint64_t PhysicsWorld::stepCount() const { return impl_->stepCount(); }

}  // namespace engine
