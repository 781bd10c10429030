// Keeping Bullet and the transforms in step: before a step the world takes
// what code moved; after it the transforms take the dynamic bodies' poses.

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {

// The first ApplyPending settles earlier changes before records are compared. The loops then move
// objects directly or raise flags, which the second ApplyPending acts on. With final set,
// kinematic bodies are also made ready for the step; PrepareQuery leaves that out.
void WorldImpl::Sync(bool final) {
    if (dispatching()) return;
    ApplyPending();

    for (auto& r : colliders_) {
        ColliderRecord* rec = r.get();
        if (rec->placement == Placement::None) continue;
        if (rec->object->parent() != rec->parentSeen) {
            rec->needsPlacement = true;
            pending_ = true;
        }
        int layer = LayerOf(rec->object);
        if (layer != rec->layerSeen) {
            rec->layerSeen = layer;
            // The pointer's world has no collision matrix; queries read layerSeen.
            if (rec->object_ && rec->placement != Placement::Pointer) {
                // Bullet takes a body's collision filter when it is added, so a new layer needs a
                // removal and a fresh add.
                world_->removeRigidBody(rec->object_.get());
                AddToWorld(rec->object_.get(), layer);
                if (rec->placement == Placement::Follower)
                    rec->object_->forceActivationState(rec->kinematicAwake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            }
        }
        if (rec->isMesh && static_cast<MeshCollider*>(rec->collider)->sharedMesh().get() != rec->meshSeen) {
            rec->shapeDirty = true;
            pending_ = true;
        }
        if (rec->placement == Placement::Child) {
            // Colliders on child objects of a body: moved or scaled within it.
            if (rec->object == rec->body->object) continue;
            uint64_t v = rec->transform->version();
            if (v == rec->versionSeen) continue;
            rec->versionSeen = v;
            if (!(rec->transform->lossyScale() == rec->scaleSeen)) {
                rec->shapeDirty = true;
                pending_ = true;
                continue;
            }
            // The collider's pose within its body. Without rotation, a body at x = 10 and a
            // collider at 12 give 2; when both move by 5 it is still 2 and nothing is rebuilt.
            btTransform local = ObjectPose(*rec->body->transform).inverse() * ColliderWorldPose(rec);
            if (!(local == rec->localPose)) {
                rec->body->needsBuild = true;
                pending_ = true;
            }
        } else if (rec->placement == Placement::Pointer) {
            SyncPointer(rec);
        } else {
            SyncStandalone(rec);
        }
    }
    for (BodyRecord* b : dynamicOrder_) {
        if (!b->body) continue;
        int layer = LayerOf(b->object);
        if (layer != b->layerSeen) {
            b->layerSeen = layer;
            world_->removeRigidBody(b->body.get());
            AddToWorld(b->body.get(), layer);
            // Bullet can overwrite a body's gravity with the world's on adding it, so the body's
            // own settings go on afterwards.
            ApplyBodySettings(b);
        }
        SyncDynamic(b);
    }
    if (pending_) ApplyPending();
    if (!final) return;

    // A kinematic body moving in this step pushes what it meets with the
    // velocity of its move; one standing still sleeps, so that what rests on
    // it can sleep too.
    for (auto& r : colliders_) {
        ColliderRecord* rec = r.get();
        if (rec->placement != Placement::Follower || !rec->object_) continue;
        btRigidBody* o = rec->object_.get();
        if (rec->movedSinceStep) {
            if (!rec->kinematicAwake) {
                o->forceActivationState(DISABLE_DEACTIVATION);
                rec->kinematicAwake = true;
            }
        } else if (rec->kinematicAwake) {
            // Bullet skips sleeping bodies when it works out kinematic velocities, so the last
            // velocity would stay. It is cleared by hand, and the interpolation pose is brought up
            // to the real one.
            o->setLinearVelocity(btVector3(0, 0, 0));
            o->setAngularVelocity(btVector3(0, 0, 0));
            o->setInterpolationWorldTransform(o->getWorldTransform());
            o->forceActivationState(ISLAND_SLEEPING);
            rec->kinematicAwake = false;
        }
    }
}

// Records the version even when it returns false, so one change is examined once. pose is filled
// only when the version changed and the scale did not; the Bullet object must exist already.
bool WorldImpl::MovedPose(ColliderRecord* rec, btTransform& pose) {
    uint64_t v = rec->transform->version();
    if (v == rec->versionSeen) return false;
    rec->versionSeen = v;
    if (!(rec->transform->lossyScale() == rec->scaleSeen)) {
        // A new scale means a new shape: rebuilt with the pending changes.
        rec->shapeDirty = true;
        pending_ = true;
        return false;
    }
    pose = ColliderWorldPose(rec);
    return !(pose == rec->object_->getWorldTransform());
}

void WorldImpl::SyncStandalone(ColliderRecord* rec) {
    btTransform pose;
    if (!MovedPose(rec, pose)) return;
    btRigidBody* o = rec->object_.get();
    btVector3 oldLo, oldHi;
    // Measured before the move, while the old pose is still there. A static box from x = 0 to 1
    // moved to 5 to 6 gives WakeBodiesIn the range 0 to 6.
    o->getCollisionShape()->getAabb(o->getWorldTransform(), oldLo, oldHi);
    o->setWorldTransform(pose);
    world_->updateSingleAabb(o);
    if (rec->placement == Placement::Static) {
        o->setInterpolationWorldTransform(pose);
        // Bodies asleep where a static collider was, or is now, must notice.
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(pose, lo, hi);
        lo.setMin(oldLo);
        hi.setMax(oldHi);
        WakeBodiesIn(lo, hi);
    } else {
        // The interpolation pose stays behind, because Bullet derives a kinematic body's velocity
        // from its gap to the new pose: 0.1 units in a step of 0.02 s make 5 units per second.
        rec->movedSinceStep = true;
    }
}

void WorldImpl::SyncPointer(ColliderRecord* rec) {
    btTransform pose;
    if (!MovedPose(rec, pose)) return;
    rec->object_->setWorldTransform(pose);
    pointerWorld_->updateSingleAabb(rec->object_.get());
}

void WorldImpl::SyncDynamic(BodyRecord* b) {
    uint64_t v = b->transform->version();
    // WriteBack stores the version its own write produced, so a pose written by physics is not
    // mistaken here for a move by code.
    if (v == b->writtenVersion) return;
    b->writtenVersion = v;
    if (!(b->transform->lossyScale() == b->scaleSeen)) {
        for (ColliderRecord* ch : b->children) ch->shapeDirty = true;
        b->needsBuild = true;
        pending_ = true;
        return;
    }
    // offset leads from the object's pose to the body's, and WriteBack undoes it with offsetInv.
    // Unrotated, an object at x = 10 with offset 1 puts the body at 11, which comes back as 10.
    btTransform world = ObjectPose(*b->transform) * b->offset;
    if (world == b->body->getWorldTransform()) return;
    // Moved by code: a teleport, keeping the velocity.
    b->body->setWorldTransform(world);
    b->body->setInterpolationWorldTransform(world);
    b->body->activate(true);
    world_->updateSingleAabb(b->body.get());
    b->lastWritten = world;
}

void WorldImpl::Step(float dt) {
    if (dispatching()) {
        spdlog::error("Physics step asked for during a physics callback; skipped");
        return;
    }
    ApplyPending();
    for (BodyRecord* b : dynamicOrder_)
        if (b->body) {
            b->previousVelocity = b->startVelocity;
            b->startVelocity = b->body->getLinearVelocity();
        }
    // Zero substeps make Bullet take one step of length dt instead of saving time up for fixed
    // steps.
    world_->stepSimulation(dt, 0, dt);
    for (auto& r : colliders_) r->movedSinceStep = false;
    ++steps_;
}

void WorldImpl::WriteBack() {
    for (BodyRecord* b : dynamicOrder_) {
        if (!b->body || b->removed) continue;
        const btTransform& world = b->body->getWorldTransform();
        if (world == b->lastWritten) continue;
        b->lastWritten = world;
        btTransform pose = b->offsetIdentity ? world : world * b->offsetInv;
        b->transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        b->writtenVersion = b->transform->version();
        // Children ride along with the body; taking their versions now keeps the next Sync from
        // checking them again for that.
        for (ColliderRecord* ch : b->children)
            if (ch->object != b->object) ch->versionSeen = ch->transform->version();
    }
}

void WorldImpl::PrepareQuery() {
    if (!dispatching()) Sync(false);
}

}  // namespace engine::physics_internal
