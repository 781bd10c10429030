/*
 * Ties a collider component to the physics world through record_, which this code reads but never
 * assigns and which is null while no world holds the collider. Enabling adds the collider,
 * disabling or destroying it removes it, and setters store their value before telling the world,
 * so the world reads the new one. Reads that make the world catch up first check record_ again
 * afterwards.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_)
        .Field("pointerOnly", &Collider::pointerOnly_)
        .Field("center", &Collider::center_)
        .Field("friction", &Collider::friction_)
        .Field("bounciness", &Collider::bounciness_)
        .Field("rollingFriction", &Collider::rollingFriction_);
}

Collider::~Collider() {
    if (record_) record_->world->RemoveCollider(this);
}

void Collider::OnEnable() {
    // Already in a world, so it is not added twice. If the scene has no world, record_ stays null
    // and later setters only store values.
    if (record_) return;
    if (PhysicsWorld* w = PhysicsWorld::ForScene(scene())) w->impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (record_) record_->world->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
    if (value == isTrigger_) return;
    isTrigger_ = value;
    Readd();
}

void Collider::SetPointerOnly(bool value) {
    if (value == pointerOnly_) return;
    pointerOnly_ = value;
    Readd();
}

void Collider::Readd() {
    // A different kind of collider from now on: its pairs end and start again.
    if (record_) {
        // Taken before the removal, since record_ is the only way to the world here and need not
        // survive RemoveCollider.
        physics_internal::WorldImpl* w = record_->world;
        w->RemoveCollider(this);
        w->AddCollider(this);
    }
}

void Collider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void Collider::SetFriction(float value) {
    friction_ = value;
    MaterialChanged();
}

void Collider::SetBounciness(float value) {
    bounciness_ = value;
    MaterialChanged();
}

void Collider::SetRollingFriction(float value) {
    rollingFriction_ = value;
    MaterialChanged();
}

void Collider::ShapeChanged() {
    if (record_) record_->world->ColliderShapeChanged(this);
}

void Collider::MaterialChanged() {
    if (record_) record_->world->ColliderMaterialChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (record_) {
        // A pending placement is applied first so the answer names the current body. During
        // callback dispatch it is left pending, because changes to bodies wait for the end of the
        // batch.
        if (record_->needsPlacement && !record_->world->dispatching()) record_->world->ApplyPending();
        if (!record_) return nullptr;
        physics_internal::BodyRecord* b = record_->body;
        return b && !b->removed ? b->rigidbody : nullptr;
    }
    // With no record the hierarchy decides: the collider's own object first, then each parent,
    // passing over disabled Rigidbodies.
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* rb = g->GetComponent<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!record_) return {};
    physics_internal::WorldImpl* w = record_->world;
    w->PrepareQuery();
    return record_ ? w->BoundsOf(record_) : Bounds{};
}

}  // namespace engine
