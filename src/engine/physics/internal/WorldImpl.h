// The world behind PhysicsWorld: the Bullet objects, the records of colliders
// and bodies, and the bookkeeping that keeps them in step with the scene.
//
// Changes to which objects exist (a collider enabled or disabled, a body made
// kinematic, a shape resized) are recorded at once and applied to Bullet in
// ApplyPending: before each step, before queries, and after a callback batch —
// never while Bullet is stepping or while its manifolds are being read.
//
// Pointer-only colliders live in a second, query-only collision world of their
// own (made when the first one comes), so the simulated world, its broadphase
// and its object order are exactly as they would be without them.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/PairFilter.h"
#include "engine/physics/internal/Records.h"
#include "engine/physics/internal/ShapeFactory.h"

namespace engine {
class Scene;
}

namespace engine::physics_internal {

// Bodies lighter than this would break the solver.
constexpr float kMinBodyMass = 1e-7f;

// Exposes the predictive (continuous detection) manifolds, which sit in the
// dispatcher beside the real ones but say nothing about touching.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const { return m_predictiveManifolds; }
};

class WorldImpl {
public:
    WorldImpl(Scene* scene, const PhysicsSettings& settings);
    ~WorldImpl();

    Scene* scene() const { return scene_; }
    DynamicsWorld& bullet() { return *world_; }
    const PhysicsSettings& settings() const { return settings_; }
    bool dispatching() const { return contacts_.dispatching(); }

    // From the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderShapeChanged(Collider* c);
    void ColliderMaterialChanged(Collider* c);
    void AddRigidbody(Rigidbody* rb);
    void RemoveRigidbody(Rigidbody* rb);
    void RigidbodyKindChanged(Rigidbody* rb);
    void RigidbodyMassChanged(Rigidbody* rb);
    void ApplyBodySettings(BodyRecord* b);

    // Registers components that were enabled before this world existed.
    void AdoptScene();

    void ApplyPending();
    // final: the sync right before a step, which also decides which kinematic
    // bodies are moving in it.
    void Sync(bool final);
    void Step(float dt);
    void WriteBack();
    void Dispatch() { contacts_.Dispatch(); }

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers);
    std::optional<RaycastHit> PointerRaycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             int layerMask);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    // Brings Bullet up to date for a query (not during a callback batch).
    void PrepareQuery();

    void SetGravity(const Vector3& g);
    void SetQueriesHitTriggers(bool value) { settings_.queriesHitTriggers = value; }
    void IgnoreLayerCollision(int a, int b, bool ignore);

    size_t simulatedObjectCount() const;
    size_t pointerOnlyObjectCount() const;
    uint64_t stepCount() const { return steps_; }

    // The collider behind a collision object and a compound child index.
    ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex) const;
    // Velocity of the collider's body as the last step (or the one before) began;
    // zero when static.
    Vector3 VelocityOf(const ColliderRecord* rec, bool stepBefore = false) const;
    Bounds BoundsOf(const ColliderRecord* rec);

private:
    friend class ContactTracker;

    BodyRecord* FindOwner(const ColliderRecord* rec) const;
    void Place(ColliderRecord* rec);
    void Detach(ColliderRecord* rec);
    void BuildShape(ColliderRecord* rec, bool movable);
    void CreateStandalone(ColliderRecord* rec);
    void BuildBody(BodyRecord* b);
    void ApplyMaterial(btCollisionObject* o, const Collider* c);
    void AddToWorld(btRigidBody* o, int layer);
    // Takes a standalone collider's object out of whichever world holds it.
    void RemoveStandalone(ColliderRecord* rec);
    btCollisionWorld& PointerWorld();
    // Whether a collider's transform moved it since the last sync (pose: where
    // to now); a changed scale marks its shape for rebuilding instead.
    bool MovedPose(ColliderRecord* rec, btTransform& pose);
    void SyncPointer(ColliderRecord* rec);
    void SyncStandalone(ColliderRecord* rec);
    void SyncDynamic(BodyRecord* b);
    void WakeBodiesIn(const btVector3& aabbMin, const btVector3& aabbMax);
    void RefreshLayers();
    void SortDynamicOrder();
    btTransform ColliderWorldPose(const ColliderRecord* rec) const;
    int LayerOf(const GameObject* g) const;

    Scene* scene_;
    PhysicsSettings settings_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    // The pointer-only colliders' world; null until the first one.
    std::unique_ptr<btCollisionDispatcher> pointerDispatcher_;
    std::unique_ptr<btDbvtBroadphase> pointerBroadphase_;
    std::unique_ptr<btCollisionWorld> pointerWorld_;
    PairFilter filter_;
    ShapeFactory shapes_;
    ContactTracker contacts_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;  // by id
    std::vector<std::unique_ptr<BodyRecord>> bodies_;          // by id
    std::vector<BodyRecord*> dynamicOrder_;                    // parents before children
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // shapes a compound may still point at
    std::vector<std::shared_ptr<const void>> retiredData_;
    uint64_t nextId_ = 1;
    uint64_t steps_ = 0;
    bool pending_ = false;
    bool layersDirty_ = false;
    bool orderDirty_ = false;
};

}  // namespace engine::physics_internal
