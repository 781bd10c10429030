// What the world keeps per collider and per Rigidbody. Records live in the
// world and are only touched from it (and from the component that owns them,
// through the world). A record's raw component and object pointers are valid
// until it is marked removed: removal happens in OnDisable, which always runs
// before a component or object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class PhysicsCallbacks;
class Rigidbody;
}  // namespace engine

namespace engine::physics_internal {

class WorldImpl;
struct BodyRecord;

// Tags in btCollisionObject::userIndex, saying what userPointer points to.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

enum class Placement {
    None,      // waiting to be placed
    Static,    // its own fixed object
    Follower,  // its own kinematic object that follows its transform: colliders of
               // kinematic bodies, and triggers of any body
    Child,     // part of a dynamic body's shape
    Pointer,   // its own object in the pointer's query world, never simulated;
               // follows its transform (pointer-only colliders)
};

// The PhysicsCallbacks components of one object, found once and kept until
// the object's component list changes. Components are only ever appended, so
// the count and the last one's id tell whether the list is still right.
struct HandlerList {
    const GameObject* object = nullptr;
    size_t componentCount = 0;
    ObjectId lastComponent{};
    std::vector<std::pair<Ref<Component>, PhysicsCallbacks*>> handlers;
};

struct ColliderRecord {
    uint64_t id = 0;  // order of enabling; sorts pairs and callbacks
    WorldImpl* world = nullptr;
    Ref<Collider> ref;
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    GameObject* parentSeen = nullptr;

    bool trigger = false;
    bool pointerOnly = false;
    Placement placement = Placement::None;
    BodyRecord* body = nullptr;  // the Rigidbody it moves with (Follower of a body, Child)

    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const void> shapeData;  // mesh data the shape points into
    const Mesh* meshSeen = nullptr;
    float innerRadius = 0;  // how thin the shape is, for continuous detection
    float volume = 0;       // share of its body's mass
    bool concave = false;
    bool builtMovable = false;  // built for a dynamic body (a mesh became its hull)
    bool isMesh = false;

    std::unique_ptr<btRigidBody> object_;  // Static, Follower and Pointer
    btTransform localPose = btTransform::getIdentity();  // Child: in its body object's frame

    uint64_t versionSeen = 0;
    Vector3 scaleSeen{};
    int layerSeen = 0;

    bool removed = false;
    bool needsPlacement = true;
    bool shapeDirty = true;
    bool movedSinceStep = false;
    bool kinematicAwake = false;

    HandlerList ownHandlers;   // on the collider's object
    HandlerList bodyHandlers;  // on its Rigidbody's object, when that is another
};

struct BodyRecord {
    uint64_t id = 0;
    WorldImpl* world = nullptr;
    Ref<Rigidbody> ref;
    Rigidbody* rigidbody = nullptr;
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    int depth = 0;

    bool dynamic = true;  // as built
    std::vector<ColliderRecord*> attached;  // every collider placed on it, by id
    std::vector<ColliderRecord*> children;  // the Child ones, in compound order

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> emptyShape;
    std::unique_ptr<btRigidBody> body;  // dynamic only
    btTransform offset = btTransform::getIdentity();  // object frame -> body frame
    btTransform offsetInv = btTransform::getIdentity();
    bool offsetIdentity = true;
    btScalar builtMass = 1;

    uint64_t writtenVersion = 0;
    btTransform lastWritten = btTransform::getIdentity();
    Vector3 scaleSeen{};
    int layerSeen = 0;

    bool removed = false;
    bool needsBuild = true;
    btVector3 startVelocity{0, 0, 0};     // as the last step began
    btVector3 previousVelocity{0, 0, 0};  // as the step before began
};

}  // namespace engine::physics_internal
