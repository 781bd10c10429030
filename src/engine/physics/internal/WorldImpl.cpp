/*
 * Owns the Bullet world and the records that tie colliders and rigidbodies to it. Adding or
 * removing a component creates or marks a record and raises pending_; no Bullet object is placed
 * or taken out in those calls. Changes of mass, material and gravity, by contrast, reach existing
 * Bullet objects at once. Components point back to their record through record_, and a null there
 * means the world does not know them. Pointer-only colliders live in a second collision world,
 * created on first use.
 */
#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine::physics_internal {

namespace {


// Friction and bounciness of touching colliders combine by their average, as
// level designers expect from common engines; Bullet would multiply them.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Friction 0.2 against 0.6 gives 0.4, where a product would give 0.12.
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}



}  // namespace

// The filter keeps a pointer to the mask array inside settings_, so later edits to the masks reach
// it without another call. The configuration, dispatcher, broadphase and solver must exist before
// the world, which holds raw pointers to them.
WorldImpl::WorldImpl(Scene* scene, const PhysicsSettings& settings)
    : scene_(scene), settings_(settings), filter_(settings_.layerCollisionMask), contacts_(*this) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(settings_.gravity));
    // Static and sleeping objects get their boxes updated when they move, not every step.
    world_->setForceUpdateAllAabbs(false);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // These two callbacks are Bullet globals, so they apply to every Bullet world in the process,
    // not just this one.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

// Components can outlive the world, so their record_ is cleared first. Bullet objects are then
// taken out even for records marked removed, since marking alone leaves them in the world.
WorldImpl::~WorldImpl() {
    contacts_.Clear();
    for (auto& r : colliders_) {
        if (!r->removed)
            if (Collider* c = r->ref.Get()) c->record_ = nullptr;
        if (r->object_) RemoveStandalone(r.get());
    }
    for (auto& b : bodies_) {
        if (!b->removed)
            if (Rigidbody* rb = b->ref.Get()) rb->record_ = nullptr;
        if (b->body) world_->removeRigidBody(b->body.get());
    }
    // Bodies point at collider shapes: bodies go first.
    bodies_.clear();
    colliders_.clear();
    retired_.clear();
    // Destroyed by hand while the solver, broadphase and dispatcher it points to still exist.
    world_.reset();
}

// The result indexes the layer masks and serves as a shift count, so an out-of-range layer must
// not get through.
int WorldImpl::LayerOf(const GameObject* g) const { return std::clamp(g->layer(), 0, Physics::kLayerCount - 1); }

// ---------------------------------------------------------------- registration

void WorldImpl::AddCollider(Collider* c) {
    // Makes a repeated call harmless, for instance when AdoptScene meets a collider that is
    // already registered.
    if (c->record_) return;
    auto rec = std::make_unique<ColliderRecord>();
    // Colliders and bodies draw from one counter, so an id is unique across both kinds.
    rec->id = nextId_++;
    rec->world = this;
    rec->ref = c;
    rec->collider = c;
    rec->object = c->gameObject();
    rec->transform = c->transform();
    rec->trigger = c->isTrigger();
    rec->pointerOnly = c->pointerOnly();
    rec->isMesh = dynamic_cast<MeshCollider*>(c) != nullptr;
    rec->layerSeen = LayerOf(rec->object);
    c->record_ = rec.get();
    colliders_.push_back(std::move(rec));
    pending_ = true;
}

// The record stays in colliders_ with its raw pointers cleared, as Bullet's object may still point
// to it. Its id survives, which is what the contact tracker's pairs are keyed by.
void WorldImpl::RemoveCollider(Collider* c) {
    ColliderRecord* rec = c->record_;
    if (!rec) return;
    c->record_ = nullptr;
    rec->removed = true;
    rec->collider = nullptr;
    rec->object = nullptr;
    rec->transform = nullptr;
    contacts_.ColliderRemoved(rec);
    pending_ = true;
}

void WorldImpl::ColliderShapeChanged(Collider* c) {
    if (!c->record_) return;
    c->record_->shapeDirty = true;
    pending_ = true;
}

void WorldImpl::ColliderMaterialChanged(Collider* c) {
    ColliderRecord* rec = c->record_;
    if (!rec) return;
    if (rec->object_) ApplyMaterial(rec->object_.get(), c);
    // A compound body has a single friction and bounciness in Bullet, and its first child supplies
    // them. A change on another child therefore has no effect on the body here.
    if (rec->placement == Placement::Child && rec->body && rec->body->body && !rec->body->children.empty() &&
        rec->body->children.front() == rec)
        ApplyMaterial(rec->body->body.get(), c);
}

void WorldImpl::AddRigidbody(Rigidbody* rb) {
    if (rb->record_) return;
    auto b = std::make_unique<BodyRecord>();
    b->id = nextId_++;
    b->world = this;
    b->ref = rb;
    b->rigidbody = rb;
    b->object = rb->gameObject();
    b->transform = rb->transform();
    b->dynamic = !rb->isKinematic();
    b->layerSeen = LayerOf(b->object);
    rb->record_ = b.get();
    bodies_.push_back(std::move(b));
    // Colliders below may have been placed before this body joined.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>())
        if (c->record_) c->record_->needsPlacement = true;
    orderDirty_ = true;
    pending_ = true;
}

void WorldImpl::RemoveRigidbody(Rigidbody* rb) {
    BodyRecord* b = rb->record_;
    if (!b) return;
    // The simulated velocities are copied back to the component while the record is still linked,
    // so they are not lost with the Bullet body.
    if (b->body) {
        rb->velocity_ = FromBt(b->body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    rb->record_ = nullptr;
    b->removed = true;
    b->rigidbody = nullptr;
    b->object = nullptr;
    b->transform = nullptr;
    // The attached colliders outlive the body and must find a new placement, perhaps as static
    // ones.
    for (ColliderRecord* rec : b->attached) rec->needsPlacement = true;
    orderDirty_ = true;
    pending_ = true;
}

void WorldImpl::RigidbodyKindChanged(Rigidbody* rb) {
    if (!rb->record_) return;
    pending_ = true;
}

void WorldImpl::RigidbodyMassChanged(Rigidbody* rb) {
    BodyRecord* b = rb->record_;
    if (!b || !b->body) return;
    btScalar mass = std::max(rb->mass(), kMinBodyMass);
    // Inertia grows in proportion to mass for an unchanged shape, so it is scaled instead of
    // recomputed: going from 2 to 6 triples it. builtMass must then follow, or the next change
    // would scale from the wrong base.
    btVector3 inertia = b->body->getLocalInertia() * (mass / b->builtMass);
    b->body->setMassProps(mass, inertia);
    // setMassProps changes the local inertia only; this brings the world-space tensor in line with
    // it.
    b->body->updateInertiaTensor();
    b->builtMass = mass;
    ApplyBodySettings(b);
}

// Registers what is already enabled in a live scene. An inactive object is skipped together with
// its whole subtree.
void WorldImpl::AdoptScene() {
    if (!scene_ || !scene_->isLive()) return;
    std::vector<GameObject*> stack;
    // Pushed in reverse so that the first root is popped first; children are pushed the same way.
    // Ids thus follow hierarchy order, parents before children.
    for (size_t i = scene_->rootCount(); i-- > 0;) stack.push_back(scene_->root(i));
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy()) continue;
        for (size_t i = 0; i < g->componentCount(); ++i) {
            Component* c = g->componentAt(i);
            if (!c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c))
                AddRigidbody(rb);
            else if (auto* col = dynamic_cast<Collider*>(c))
                AddCollider(col);
        }
        for (size_t i = g->childCount(); i-- > 0;) stack.push_back(g->child(i));
    }
}

void WorldImpl::WakeBodiesIn(const btVector3& aabbMin, const btVector3& aabbMax) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Only dynamic bodies carry this tag; static and follower objects are left alone. The
            // test compares boxes, so a body that is merely close may wake too.
            if (o->getUserIndex() == kBodyTag) o->activate();
            return true;
        }
    } waker;
    broadphase_->aabbTest(aabbMin, aabbMax, waker);
}

void WorldImpl::SetGravity(const Vector3& g) {
    settings_.gravity = g;
    world_->setGravity(ToBt(g));
    // Bullet only tells the awake bodies; sleeping ones would wake with the old value.
    for (auto& b : bodies_)
        if (b->body && !b->removed && b->rigidbody->useGravity()) b->body->setGravity(ToBt(g));
}

void WorldImpl::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= Physics::kLayerCount || b >= Physics::kLayerCount) return;
    // Both halves of the matrix are written because the pair filter reads just one row. For layers
    // 3 and 5 this changes bit 5 of row 3 and bit 3 of row 5.
    auto set = [&](int row, int col) {
        if (ignore)
            settings_.layerCollisionMask[row] &= ~(1u << col);
        else
            settings_.layerCollisionMask[row] |= 1u << col;
    };
    set(a, b);
    set(b, a);
    layersDirty_ = true;
    pending_ = true;
}

size_t WorldImpl::simulatedObjectCount() const { return static_cast<size_t>(world_->getNumCollisionObjects()); }

size_t WorldImpl::pointerOnlyObjectCount() const {
    return pointerWorld_ ? static_cast<size_t>(pointerWorld_->getNumCollisionObjects()) : 0;
}

btCollisionWorld& WorldImpl::PointerWorld() {
    if (!pointerWorld_) {
        pointerDispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
        pointerBroadphase_ = std::make_unique<btDbvtBroadphase>();
        pointerWorld_ = std::make_unique<btCollisionWorld>(pointerDispatcher_.get(), pointerBroadphase_.get(),
                                                           config_.get());
        // Nothing here ever pairs: only rays are cast into this world.
        struct NoPairs : btOverlapFilterCallback {
            bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
        };
        // Static because the pair cache keeps a bare pointer to it; having no state, one instance
        // can serve several worlds.
        static NoPairs noPairs;
        pointerBroadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&noPairs);
        pointerWorld_->setForceUpdateAllAabbs(false);
    }
    return *pointerWorld_;
}

// The placement tells which world holds the object, so call this before changing the placement.
// The record still owns the object afterwards.
void WorldImpl::RemoveStandalone(ColliderRecord* rec) {
    if (!rec->object_) return;
    if (rec->placement == Placement::Pointer)
        pointerWorld_->removeCollisionObject(rec->object_.get());
    else
        world_->removeRigidBody(rec->object_.get());
}

Vector3 WorldImpl::VelocityOf(const ColliderRecord* rec, bool stepBefore) const {
    // A child moves with its body, whose velocity was saved as the step began; the live value may
    // already include the response to the contact. stepBefore picks the step before that, for
    // pairs held apart ahead of impact.
    if (rec->placement == Placement::Child && rec->body)
        return FromBt(stepBefore ? rec->body->previousVelocity : rec->body->startVelocity);
    if (rec->placement == Placement::Follower && rec->object_) return FromBt(rec->object_->getLinearVelocity());
    return {};
}

Bounds WorldImpl::BoundsOf(const ColliderRecord* rec) {
    Bounds out;
    btVector3 lo, hi;
    if (rec->object_) {
        rec->object_->getCollisionShape()->getAabb(rec->object_->getWorldTransform(), lo, hi);
    } else if (rec->placement == Placement::Child && rec->body && rec->body->body && rec->shape) {
        const btTransform& w = rec->body->body->getWorldTransform();
        // Read from the right: localPose places the collider in the body object's frame, offsetInv
        // leads from there to the body's frame, and w takes it into the world.
        rec->shape->getAabb(w * rec->body->offsetInv * rec->localPose, lo, hi);
    } else {
        // A collider not yet placed has no pose in Bullet, so the caller gets default bounds.
        return out;
    }
    out.min = FromBt(lo);
    out.max = FromBt(hi);
    return out;
}

}  // namespace engine::physics_internal
