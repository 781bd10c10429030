// Trigger and collision callbacks. A component takes part by also deriving
// from PhysicsCallbacks and overriding what it needs.
//
// When: after each physics step (never inside it), in a fixed order — first
// the exits of colliders that were disabled or deactivated since the last
// step, then every other touching pair in the order its colliders were first
// enabled. For each pair, the components of the first collider's object come
// first, then those of the other; each object's components in their order.
// Components on the Rigidbody's object hear about colliders on its child
// objects too.
//
// Who: every enabled component of an active object. A component disabled or
// destroyed by an earlier callback of the same batch is skipped.
//
// Exits: sent when a pair stops touching and when one side is disabled or its
// object deactivated (the other side is told, with the disabled collider as
// `other`). A destroyed collider sends no exit, since there is nothing left to
// name as `other`; nor does a pair whose collider was switched off before its
// enter could be delivered (a key taken by the first ball is not touched by
// the second).
//
// Handlers may destroy or deactivate objects, add forces, move bodies and run
// queries; changes to which bodies exist take effect once the batch is done.
#pragma once

namespace engine {

class Collider;
struct Collision;

class PhysicsCallbacks {
public:
    virtual ~PhysicsCallbacks() = default;

    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }

    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
};

}  // namespace engine
