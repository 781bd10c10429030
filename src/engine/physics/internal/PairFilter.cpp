/*
 * Answers Bullet's broadphase when two boxes overlap: should this pair go on to the narrow phase?
 * Describe reduces both objects to plain facts through the record behind the user pointer, and the
 * filter decides from those facts and the layer masks.
 */
#include "engine/physics/internal/PairFilter.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include "engine/physics/internal/Records.h"

namespace engine::physics_internal {

ObjectInfo Describe(const btCollisionObject* o) {
    ObjectInfo info;
    if (!o) return info;
    if (o->getUserIndex() == kColliderTag) {
        const auto* r = static_cast<const ColliderRecord*>(o->getUserPointer());
        info.valid = !r->removed;
        info.trigger = r->trigger;
        info.hasBody = r->body != nullptr;
        // The owner is the body record's address, the same value Describe gives for the body's own
        // object, so a trigger that follows a dynamic body does not pair with that body.
        info.owner = r->body;
        info.layer = r->layerSeen;
    } else if (o->getUserIndex() == kBodyTag) {
        const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        info.valid = !b->removed;
        info.dynamic = true;
        info.hasBody = true;
        info.owner = b;
        info.layer = b->layerSeen;
        info.empty = b->children.empty();
    }
    return info;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    ObjectInfo a = Describe(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    ObjectInfo b = Describe(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!a.valid || !b.valid || a.empty || b.empty) return false;
    // Colliders without a Rigidbody have a null owner; without the first test two of them would
    // count as one body.
    if (a.owner && a.owner == b.owner) return false;
    // One row is read, so the matrix has to be symmetric.
    if (!(masks_[a.layer] & (1u << b.layer))) return false;
    if (a.trigger || b.trigger) return a.hasBody || b.hasBody;
    return a.dynamic || b.dynamic;
}

}  // namespace engine::physics_internal
