/*
 * Carries a component's body settings, velocities and forces over to a Bullet body. The members
 * hold the wanted settings, and record_ links to the world's record of the body while the
 * component is in one; setters store first and then tell the world if there is a record. Forces
 * and sleep calls act on the Bullet body alone and do nothing without one. Velocity and pose
 * getters read the live body, and otherwise fall back to the stored velocity or the transform.
 * Constraints and detection modes also get their JSON forms here.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using physics_internal::FromBt;
using physics_internal::ToBt;

namespace {

constexpr struct {
    RigidbodyConstraints flag;
    const char* name;
} kConstraintNames[] = {
    {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
    {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
    {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
    {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
    {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
    {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
    {RigidbodyConstraints::FreezePosition, "FreezePosition"},
    {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
    {RigidbodyConstraints::FreezeAll, "FreezeAll"},
};

// Indexed by the enum's value when writing and reading, so the order must match
// CollisionDetectionMode.
constexpr const char* kDetectionNames[] = {"Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative"};

// A record marked removed counts as having no body, even while it still holds one.
btRigidBody* BodyOf(const physics_internal::BodyRecord* r) { return r && !r->removed ? r->body.get() : nullptr; }

}  // namespace

Json FieldTraits<RigidbodyConstraints>::ToJson(const RigidbodyConstraints& v) { return static_cast<int32_t>(v); }

void FieldTraits<RigidbodyConstraints>::FromJson(RigidbodyConstraints& v, const Json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // Bits outside FreezeAll (126) are dropped: 9, which is 8 + 1, loads as 8,
        // FreezePositionZ.
        v = static_cast<RigidbodyConstraints>(j.get<int32_t>() & static_cast<int32_t>(RigidbodyConstraints::FreezeAll));
        return;
    }
    if (!j.is_array()) ctx.Fail("expected a number or a list of names such as \"FreezePositionZ\"");
    v = RigidbodyConstraints::None;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.Push(i);
        bool found = false;
        if (j[i].is_string())
            for (auto& e : kConstraintNames)
                if (j[i].get<std::string>() == e.name) {
                    // Names add up, so FreezePositionX (2) and FreezePositionY (4) give 6; an
                    // empty list leaves None.
                    v = v | e.flag;
                    found = true;
                }
        if (!found) ctx.Fail("unknown constraint; expected FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
                             "FreezeRotation or FreezeAll");
        ctx.Pop();
    }
}

Json FieldTraits<CollisionDetectionMode>::ToJson(const CollisionDetectionMode& v) {
    // Clamped so that an out-of-range value cannot index past the names; 7 is written as
    // ContinuousSpeculative.
    return kDetectionNames[std::clamp(static_cast<int>(v), 0, 3)];
}

void FieldTraits<CollisionDetectionMode>::FromJson(CollisionDetectionMode& v, const Json& j, LoadContext& ctx) {
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 3) {
        v = static_cast<CollisionDetectionMode>(j.get<int>());
        return;
    }
    if (j.is_string())
        for (int i = 0; i < 4; ++i)
            if (j.get<std::string>() == kDetectionNames[i]) {
                v = static_cast<CollisionDetectionMode>(i);
                return;
            }
    ctx.Fail("expected \"Discrete\", \"Continuous\", \"ContinuousDynamic\" or \"ContinuousSpeculative\"");
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_)
        .Field("collisionDetectionMode", &Rigidbody::detection_);
}

Rigidbody::~Rigidbody() {
    if (record_) record_->world->RemoveRigidbody(this);
}

void Rigidbody::OnEnable() {
    if (record_) return;
    if (PhysicsWorld* w = PhysicsWorld::ForScene(scene())) w->impl().AddRigidbody(this);
}

void Rigidbody::OnDisable() {
    if (record_) record_->world->RemoveRigidbody(this);
}

void Rigidbody::BodyChanged() {
    if (record_) record_->world->ApplyBodySettings(record_);
}

void Rigidbody::SetMass(float m) {
    // Bullet treats a mass of zero as a static body, so zero and negative values become 1e-7.
    mass_ = std::max(m, 1e-7f);
    if (record_) record_->world->RigidbodyMassChanged(this);
}

void Rigidbody::SetDrag(float d) {
    drag_ = std::max(d, 0.0f);
    BodyChanged();
}

void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    BodyChanged();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    BodyChanged();
    // A sleeping body is not integrated, so without this one resting in mid-air would stay there
    // after gravity is turned on.
    WakeUp();
}

void Rigidbody::SetIsKinematic(bool value) {
    if (value == isKinematic_) return;
    isKinematic_ = value;
    if (record_) record_->world->RigidbodyKindChanged(this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    BodyChanged();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
    detection_ = m;
    BodyChanged();
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = BodyOf(record_)) return FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    if (btRigidBody* b = BodyOf(record_)) {
        // The linear factor scales each axis, which keeps frozen ones still: a factor of (1, 1, 0)
        // turns (3, 4, 5) into (3, 4, 0). velocity_ keeps the full value.
        b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
        // Setting zero does not wake a sleeping body, which is standing still anyway.
        if (!(v == Vector3::Zero())) b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = BodyOf(record_)) return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = BodyOf(record_)) {
        b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
        if (!(w == Vector3::Zero())) b->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = BodyOf(record_);
    if (!b) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Bullet divides by the mass, so multiplying first cancels it: with mass 2 an acceleration
        // of 3 becomes a force of 6, and 6 / 2 is 3 again.
        case ForceMode::Acceleration: b->applyCentralForce(f * record_->builtMass); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(f * record_->builtMass); break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = BodyOf(record_);
    if (!b) return;
    btVector3 t = ToBt(torque);
    // The mass-free modes ask for an angular acceleration: scale by the inertia.
    auto inertia = [&](const btVector3& w) {
        btMatrix3x3 inv = b->getInvInertiaTensorWorld();
        // An inverse tensor with determinant 0, as for a body that cannot turn, has no inverse;
        // the torque is then zero instead of a division by zero.
        return inv.determinant() != 0 ? inv.inverse() * w : btVector3(0, 0, 0);
    };
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: b->applyTorque(inertia(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->applyTorqueImpulse(inertia(t)); break;
    }
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* b = BodyOf(record_);
    if (!b) return;
    btVector3 f = ToBt(force);
    // Bullet wants the arm from the centre of mass, in world axes. An upward force of 2 applied 3
    // units along +x from it adds a torque of 6 about z.
    btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= record_->builtMass;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b->applyForce(f, rel);
    else
        b->applyImpulse(f, rel);
    b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = BodyOf(record_);
    if (!b) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered for the coming step are dropped too, or they would still act once the body
    // wakes.
    b->clearForces();
    // setActivationState would leave a body in DISABLE_DEACTIVATION as it is; the forced form does
    // not.
    b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(record_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BodyOf(record_);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

Vector3 Rigidbody::position() const {
    if (btRigidBody* b = BodyOf(record_)) {
        // Bullet's transform is that of the centre of mass, and offsetInv leads back to the
        // object's origin. If offsetInv shifts by (-1, 0, 0), an unturned body at (5, 0, 0) gives
        // (4, 0, 0).
        btTransform pose = b->getWorldTransform() * record_->offsetInv;
        return FromBt(pose.getOrigin());
    }
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (btRigidBody* b = BodyOf(record_)) {
        btTransform pose = b->getWorldTransform() * record_->offsetInv;
        return FromBt(pose.getRotation());
    }
    return transform()->rotation();
}

// Writes the transform and not the body, which takes it over in the world's SyncBeforeStep;
// position() can still give the old pose until then.
void Rigidbody::MovePosition(const Vector3& p) { transform()->SetPosition(p); }

void Rigidbody::MoveRotation(const Quaternion& q) { transform()->SetRotation(q); }

}  // namespace engine
