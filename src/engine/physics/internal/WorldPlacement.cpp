// Applying recorded changes to Bullet: where each collider goes (its own
// object or a body's shape), building shapes and bodies, body settings.
#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {

namespace {

// Below these speeds (m/s, rad/s) for two seconds a body falls asleep. Bullet's
// own defaults would put a slowly rolling ball to sleep.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.1f;
// Continuous detection starts once a body moves more than this share of its
// thinnest size in one step, and sweeps a sphere this much smaller than it.
constexpr float kCcdMotionShare = 0.5f;
constexpr float kCcdSweptShare = 0.9f;

// Bullet's damping is a per-second share; drag is applied as v / (1 + drag dt) per step.
btScalar DampingFromDrag(float drag) {
    // Bullet scales velocity by (1 - damping)^dt each step, so the share kept per second is chosen
    // such that its dt-th power equals 1 / (1 + drag dt). With drag 1 and a step of 0.02, keep is
    // 1.02^-50, about 0.371, and the damping about 0.629; 0.371^0.02 gives back 1 / 1.02. Negative
    // drag counts as zero.
    const float dt = Time::kFixedDeltaTime;
    float d = std::max(0.0f, drag);
    float keep = std::pow(1.0f + d * dt, -1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

// Expects the vector sorted by id and leaves it so; an item already present is not added twice.
// The order matters for a body's children, because their positions become the child indices of its
// compound shape.
template <class T>
void InsertById(std::vector<T*>& v, T* item) {
    auto pos = std::lower_bound(v.begin(), v.end(), item, [](const T* x, const T* y) { return x->id < y->id; });
    if (pos == v.end() || *pos != item) v.insert(pos, item);
}

// Finds the item by address and closes the gap, so the rest keep their id order. An item that is
// not there is ignored.
template <class T>
void EraseItem(std::vector<T*>& v, T* item) {
    auto pos = std::find(v.begin(), v.end(), item);
    if (pos != v.end()) v.erase(pos);
}

}  // namespace

// ---------------------------------------------------------------- applying changes

void WorldImpl::ApplyPending() {
    // During a callback batch this returns with pending_ still set, so the recorded changes wait
    // for a later call.
    if (dispatching() || !pending_) return;
    pending_ = false;

    // Colliders that left.
    for (auto& r : colliders_) {
        if (!r->removed) continue;
        // Detaching drops the raw pointers a body holds to this record, which must happen before
        // erase_if below destroys it. The shape itself lives on in retired_, since a body not yet
        // rebuilt can still refer to it.
        Detach(r.get());
        if (r->shape) retired_.push_back(std::move(r->shape));
        if (r->shapeData) retiredData_.push_back(std::move(r->shapeData));
    }
    std::erase_if(colliders_, [](const auto& r) { return r->removed; });

    // Bodies that left: their colliders look for a new home.
    for (auto& b : bodies_) {
        if (!b->removed) continue;
        // A copy, because Detach erases from b->attached while the loop runs.
        std::vector<ColliderRecord*> attached = b->attached;
        for (ColliderRecord* rec : attached) {
            Detach(rec);
            rec->needsPlacement = true;
        }
        // Bullet keeps a raw pointer to the body, so it has to leave the world before its record
        // is destroyed. By now no attached collider points at the record either.
        if (b->body) world_->removeRigidBody(b->body.get());
    }
    std::erase_if(bodies_, [](const auto& b) { return b->removed; });

    // Bodies switched between dynamic and kinematic re-place their colliders.
    for (auto& b : bodies_) {
        bool dynamic = !b->rigidbody->isKinematic();
        if (dynamic == b->dynamic) continue;
        std::vector<ColliderRecord*> attached = b->attached;
        for (ColliderRecord* rec : attached) {
            Detach(rec);
            rec->needsPlacement = true;
        }
        // Set before the placement loop below, because Place reads owner->dynamic to choose
        // between child and follower.
        b->dynamic = dynamic;
        b->needsBuild = true;
        orderDirty_ = true;
    }

    // Colliders are placed before bodies are built: Place only marks the owner, so a body that
    // gains three colliders in one batch is rebuilt once, with all three in its children list.
    for (auto& r : colliders_)
        if (r->needsPlacement || r->shapeDirty) Place(r.get());
    for (auto& b : bodies_)
        if (b->needsBuild) BuildBody(b.get());

    // The rebuilt bodies no longer use the old shapes, so these can go now. Shapes are released
    // ahead of the data they were built with.
    retired_.clear();
    retiredData_.clear();
    if (layersDirty_) RefreshLayers();
    // Comes last because BuildBody marks the order dirty as well.
    if (orderDirty_) SortDynamicOrder();
}

// Walks from the collider's own object towards the root and takes the nearest Rigidbody with a
// live record. One whose record is missing or removed is passed over, so an ancestor further up
// can become the owner; null means the collider stands alone.
BodyRecord* WorldImpl::FindOwner(const ColliderRecord* rec) const {
    for (GameObject* g = rec->object; g; g = g->parent())
        if (auto* rb = g->GetComponent<Rigidbody>())
            if (rb->record_ && !rb->record_->removed) return rb->record_;
    return nullptr;
}

void WorldImpl::Place(ColliderRecord* rec) {
    BodyRecord* owner = FindOwner(rec);
    // The first match wins: a pointer-only collider goes to the pointer world even under a body,
    // and a trigger under a dynamic body becomes a follower, so it adds nothing to the body's
    // shape or mass. A solid collider under a dynamic body becomes a child; under a kinematic one
    // it is a follower.
    Placement target = rec->pointerOnly                     ? Placement::Pointer
                       : !owner                              ? Placement::Static
                       : (rec->trigger || !owner->dynamic) ? Placement::Follower
                                                            : Placement::Child;
    rec->parentSeen = rec->object->parent();
    rec->needsPlacement = false;
    bool movable = target == Placement::Child;
    // A mesh is built differently for a moving body than for a standalone object, so it cannot be
    // reused across that change; other shapes can.
    bool shapeOk = rec->shape && !rec->shapeDirty && (!rec->isMesh || rec->builtMovable == movable);
    if (target == rec->placement && owner == rec->body && shapeOk) {
        // Same body, but it may sit elsewhere in it now (a new parent).
        if (target == Placement::Child) owner->needsBuild = true;
        return;
    }

    // Has to run while placement and body still hold the old values, since Detach uses them to
    // find the lists to leave. It also takes down the old standalone object before its shape is
    // replaced.
    Detach(rec);
    if (!shapeOk) BuildShape(rec, movable);
    rec->placement = target;
    rec->body = owner;
    // The attached list holds the colliders owned by the body, followers and pointer-only ones
    // included; children holds those that form its shape.
    if (owner) InsertById(owner->attached, rec);
    if (target == Placement::Child) {
        InsertById(owner->children, rec);
        owner->needsBuild = true;
    } else {
        CreateStandalone(rec);
    }
}

// Leaves the record without object, placement or body, whatever it had before; calling it again
// changes nothing. The shape is kept, so Place can reuse it in the next home.
void WorldImpl::Detach(ColliderRecord* rec) {
    if (rec->object_) {
        RemoveStandalone(rec);
        rec->object_.reset();
    }
    if (rec->body) {
        if (rec->placement == Placement::Child) {
            EraseItem(rec->body->children, rec);
            // The Bullet body still carries the old shape until BuildBody runs, hence the mark.
            rec->body->needsBuild = true;
        }
        EraseItem(rec->body->attached, rec);
    }
    rec->placement = Placement::None;
    rec->body = nullptr;
    rec->kinematicAwake = false;
}

void WorldImpl::BuildShape(ColliderRecord* rec, bool movable) {
    // A compound may still point at the old shape until its body is rebuilt.
    if (rec->shape) retired_.push_back(std::move(rec->shape));
    if (rec->shapeData) retiredData_.push_back(std::move(rec->shapeData));
    // The scale goes into the shape itself, so the value used is remembered for noticing a later
    // change.
    rec->scaleSeen = rec->transform->lossyScale();
    BuiltShape built = shapes_.Build(*rec->collider, rec->scaleSeen, movable);
    rec->shape = std::move(built.shape);
    rec->shapeData = std::move(built.data);
    rec->meshSeen = built.mesh;
    rec->innerRadius = built.innerRadius;
    rec->volume = built.volume;
    rec->concave = built.concave;
    rec->builtMovable = movable;
    rec->shapeDirty = false;
    // Place detaches the record first and so marks the body there; a record still placed as a
    // child marks its body here.
    if (rec->placement == Placement::Child && rec->body) rec->body->needsBuild = true;
}

// The pose holds rotation and origin but no scale, which is already part of the shape. The
// collider's centre is a local point, so it does pass through the object's scale on its way to the
// world origin.
btTransform WorldImpl::ColliderWorldPose(const ColliderRecord* rec) const {
    const Transform& t = *rec->transform;
    const Vector3& c = rec->collider->center();
    Vector3 origin = c == Vector3::Zero() ? t.position() : t.TransformPoint(c);
    return btTransform(ToBt(t.rotation()), ToBt(origin));
}

void WorldImpl::ApplyMaterial(btCollisionObject* o, const Collider* c) {
    o->setFriction(c->friction());
    o->setRestitution(c->bounciness());
    o->setRollingFriction(c->rollingFriction());
}

// The layer becomes a one-bit collision group, so layer 3 gives group 8, and the settings supply
// the mask of layers it may meet. The layer must lie in 0 to 31.
void WorldImpl::AddToWorld(btRigidBody* o, int layer) {
    world_->addRigidBody(o, static_cast<int>(1u << layer), static_cast<int>(settings_.layerCollisionMask[layer]));
}

void WorldImpl::CreateStandalone(ColliderRecord* rec) {
    // Zero mass makes Bullet treat the object as static. There is no motion state, so poses are
    // set by hand.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->shape.get());
    auto o = std::make_unique<btRigidBody>(info);
    if (rec->placement == Placement::Pointer) {
        // Only rays meet it, so it wakes nothing and takes no material.
        btTransform pose = ColliderWorldPose(rec);
        o->setWorldTransform(pose);
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setUserPointer(rec);
        // The tag tells ColliderOf and the query filter which record type the user pointer may be
        // cast to.
        o->setUserIndex(kColliderTag);
        rec->layerSeen = LayerOf(rec->object);
        rec->versionSeen = rec->transform->version();
        PointerWorld().addCollisionObject(o.get());
        rec->object_ = std::move(o);
        return;
    }
    int flags = o->getCollisionFlags();
    // A follower moves with its object but is not pushed by the solver, so the static flag that
    // came with zero mass is exchanged for the kinematic one.
    if (rec->placement == Placement::Follower) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                                                       btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rec->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    btTransform pose = ColliderWorldPose(rec);
    o->setWorldTransform(pose);
    // Bullet derives a kinematic object's velocity from the gap between this pose and the world
    // pose. Left at identity, a follower would appear to have leapt from the world origin once
    // awake.
    o->setInterpolationWorldTransform(pose);
    ApplyMaterial(o.get(), rec->collider);
    o->setUserPointer(rec);
    o->setUserIndex(kColliderTag);
    rec->layerSeen = LayerOf(rec->object);
    rec->versionSeen = rec->transform->version();
    AddToWorld(o.get(), rec->layerSeen);
    // Followers start asleep, matching kinematicAwake = false below, so that their mere presence
    // does not keep neighbours awake.
    if (rec->placement == Placement::Follower) o->forceActivationState(ISLAND_SLEEPING);
    rec->kinematicAwake = false;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(pose, lo, hi);
    rec->object_ = std::move(o);
    // Something appearing around sleeping bodies must reach them.
    WakeBodiesIn(lo, hi);
}

// Throws away the Bullet body and makes a new one from the current children. A kinematic body ends
// up with none, because its colliders act as separate followers.
void WorldImpl::BuildBody(BodyRecord* b) {
    b->needsBuild = false;
    Rigidbody* rb = b->rigidbody;
    if (b->body) {
        // The velocities are kept in the component across the rebuild and given to the new body at
        // the end.
        rb->velocity_ = FromBt(b->body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
        world_->removeRigidBody(b->body.get());
        b->body.reset();
    }
    b->compound.reset();
    if (!b->dynamic) return;

    btTransform pose = ObjectPose(*b->transform);
    btTransform poseInv = pose.inverse();
    btScalar mass = std::max(rb->mass(), kMinBodyMass);
    btCollisionShape* shape = nullptr;
    btVector3 inertia(0, 0, 0);
    btTransform offset = btTransform::getIdentity();

    for (ColliderRecord* ch : b->children) {
        // Relative to the object, not yet to the body frame, which is known only after the centre
        // of mass is found.
        ch->localPose = poseInv * ColliderWorldPose(ch);
        ch->versionSeen = ch->transform->version();
    }
    // A body without colliders still needs inertia to turn under torque: a solid ball has 2/5 m
    // r², which for r = 0.5 is 0.1 m.
    if (b->children.empty()) {
        if (!b->emptyShape) b->emptyShape = std::make_unique<btEmptyShape>();
        shape = b->emptyShape.get();
        // As a solid ball of half a unit would turn.
        inertia = btVector3(1, 1, 1) * (mass * btScalar(0.1));
    } else if (b->children.size() == 1) {
        // A single shape is used directly, without a compound; the body frame is then the
        // collider's own frame, and the offset leads back to the object.
        shape = b->children[0]->shape.get();
        offset = b->children[0]->localPose;
        shape->calculateLocalInertia(mass, inertia);
    } else {
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->children.size()));
        float totalVolume = 0;
        for (ColliderRecord* ch : b->children) totalVolume += ch->volume;
        std::vector<btScalar> masses;
        // Mass is shared by volume: 10 over volumes 1 and 4 gives 2 and 8. If the volumes add up
        // to zero, the children get equal parts. Children are added in list order, so compound
        // index i stays children[i], as ColliderOf expects.
        for (ColliderRecord* ch : b->children) {
            b->compound->addChildShape(ch->localPose, ch->shape.get());
            masses.push_back(totalVolume > 0 ? mass * ch->volume / totalVolume
                                             : mass / static_cast<btScalar>(b->children.size()));
        }
        // The body frame sits at the centre of mass, along the principal axes.
        b->compound->calculatePrincipalAxisTransform(masses.data(), offset, inertia);
        // Child poses are re-expressed in the new body frame. As the body is placed at pose *
        // offset, the two offsets cancel and the colliders stay where they were. The false
        // argument puts off the bounds update, done once after the loop.
        btTransform offsetInv = offset.inverse();
        for (size_t i = 0; i < b->children.size(); ++i)
            b->compound->updateChildTransform(static_cast<int>(i), offsetInv * b->children[i]->localPose, false);
        b->compound->recalculateLocalAabb();
        shape = b->compound.get();
    }
    b->offset = offset;
    b->offsetInv = offset.inverse();
    b->offsetIdentity = offset == btTransform::getIdentity();
    b->builtMass = mass;

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b->body = std::make_unique<btRigidBody>(info);
    btTransform world = pose * offset;
    b->body->setWorldTransform(world);
    b->body->setInterpolationWorldTransform(world);
    // A Bullet body has one material, so the child with the lowest id supplies it for the whole
    // body.
    if (!b->children.empty()) ApplyMaterial(b->body.get(), b->children[0]->collider);
    b->body->setUserPointer(b);
    b->body->setUserIndex(kBodyTag);
    b->layerSeen = LayerOf(b->object);
    AddToWorld(b->body.get(), b->layerSeen);
    // Must follow AddToWorld, because adding a body gives it the world's gravity, which would undo
    // useGravity being off.
    ApplyBodySettings(b);
    // The new body starts at rest, so the saved velocity is restored here, less the frozen axes.
    b->body->setLinearVelocity(ToBt(rb->velocity_) * b->body->getLinearFactor());
    b->body->setAngularVelocity(ToBt(rb->angularVelocity_) * b->body->getAngularFactor());
    b->writtenVersion = b->transform->version();
    b->lastWritten = world;
    b->scaleSeen = b->transform->lossyScale();
    orderDirty_ = true;
}

// Bullet stores group and mask in the broadphase entry when an object is added, so a changed layer
// mask takes effect by removing and adding again. Pointer objects are in another world, where the
// query filter checks layers.
void WorldImpl::RefreshLayers() {
    layersDirty_ = false;
    for (auto& r : colliders_) {
        if (!r->object_ || r->placement == Placement::Pointer) continue;
        world_->removeRigidBody(r->object_.get());
        AddToWorld(r->object_.get(), r->layerSeen);
        if (r->placement == Placement::Follower)
            r->object_->forceActivationState(r->kinematicAwake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    for (auto& b : bodies_) {
        if (!b->body) continue;
        world_->removeRigidBody(b->body.get());
        AddToWorld(b->body.get(), b->layerSeen);
        ApplyBodySettings(b.get());
        // What a sleeping body rests on may no longer collide with it, so it is woken to find out.
        b->body->activate(true);
    }
}

// Depth is the number of ancestors, 0 for a root object, so a parent sorts ahead of its
// descendants. The stable sort keeps id order among equal depths.
void WorldImpl::SortDynamicOrder() {
    orderDirty_ = false;
    dynamicOrder_.clear();
    for (auto& b : bodies_) {
        if (!b->dynamic || b->removed) continue;
        b->depth = 0;
        for (GameObject* g = b->object->parent(); g; g = g->parent()) ++b->depth;
        dynamicOrder_.push_back(b.get());
    }
    std::stable_sort(dynamicOrder_.begin(), dynamicOrder_.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
}

// Does nothing while the body has no Bullet object; BuildBody calls it again once there is one.
void WorldImpl::ApplyBodySettings(BodyRecord* b) {
    if (!b || !b->body || b->removed) return;
    Rigidbody* rb = b->rigidbody;
    btRigidBody* body = b->body.get();
    body->setDamping(DampingFromDrag(rb->drag()), DampingFromDrag(rb->angularDrag()));

    if (rb->useGravity()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(world_->getGravity());
    } else {
        // The flag stops the world from handing its gravity to this body again; the zero clears
        // what the body already has.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }

    RigidbodyConstraints c = rb->constraints();
    // A frozen axis gets factor 0 and a free one 1, so FreezePositionY alone gives (1, 0, 1).
    auto keep = [&](RigidbodyConstraints f) { return HasFlag(c, f) ? btScalar(0) : btScalar(1); };
    btVector3 lin(keep(RigidbodyConstraints::FreezePositionX), keep(RigidbodyConstraints::FreezePositionY),
                  keep(RigidbodyConstraints::FreezePositionZ));
    btVector3 ang(keep(RigidbodyConstraints::FreezeRotationX), keep(RigidbodyConstraints::FreezeRotationY),
                  keep(RigidbodyConstraints::FreezeRotationZ));
    body->setLinearFactor(lin);
    body->setAngularFactor(ang);
    // The factors act on new forces and impulses, so motion already under way along a frozen axis
    // is removed here.
    body->setLinearVelocity(body->getLinearVelocity() * lin);
    body->setAngularVelocity(body->getAngularVelocity() * ang);

    if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete) {
        float inner = 0;
        // The thinnest child decides, with 0 meaning none found yet. An inner radius of 0.2 sets
        // the threshold to 0.1 and the swept sphere to 0.18; without a usable radius 0.05 is
        // assumed.
        for (ColliderRecord* ch : b->children)
            inner = inner == 0 ? ch->innerRadius : std::min(inner, ch->innerRadius);
        if (inner <= 0) inner = 0.05f;
        body->setCcdMotionThreshold(inner * kCcdMotionShare);
        body->setCcdSweptSphereRadius(inner * kCcdSweptShare);
    } else {
        // A zero threshold switches continuous detection off in Bullet.
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
    }
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
}

}  // namespace engine::physics_internal
