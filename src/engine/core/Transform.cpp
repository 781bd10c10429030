/*
 * Stores only the local pose and works out world values on demand by walking up the parent chain,
 * so nothing here can go stale when an ancestor moves. World setters convert into the parent's
 * space and end in the local setters, which stamp the change that version() reports. Parent and
 * child links are read through the GameObject, and hierarchy edits are handed to its Scene.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

// The names map to the local pose, not the world one. Writes go through the setters, so a loaded
// rotation is normalized and each write is stamped.
void Transform::Reflect(TypeBuilder<Transform>& t) {
    t.Property<Vector3>(
         "position", [](const Transform& x) { return x.localPosition(); },
         [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); })
        .Property<Quaternion>(
            "rotation", [](const Transform& x) { return x.localRotation(); },
            [](Transform& x, const Quaternion& v) { x.SetLocalRotation(v); })
        .Property<Vector3>(
            "scale", [](const Transform& x) { return x.localScale(); },
            [](Transform& x, const Vector3& v) { x.SetLocalScale(v); });
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.Normalized();
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

Transform* Transform::parent() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

// The parent matrix stands on the left, so a point passes through this local pose first and the
// root's last. The cost grows with depth.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (Transform* p = parent()) return p->localToWorldMatrix() * local;
    return local;
}

// With a parent at (10, 0, 0) scaled by 2 and unrotated, local (1, 0, 0) gives world (12, 0, 0).
Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    if (Transform* par = parent())
        SetLocalPosition(par->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

Quaternion Transform::rotation() const {
    if (Transform* p = parent()) return (p->rotation() * localRotation_).Normalized();
    return localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // Undoes the parent's rotation first: under a parent turned 90 degrees about Y, a world turn
    // of 120 about Y is stored as 30.
    if (Transform* p = parent())
        SetLocalRotation(p->rotation().Inverse() * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies scales per axis and ignores rotations between levels, so it is approximate when a
// rotated child sits under a non-uniformly scaled parent.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::Rotate(const Vector3& e, Space space) {
    Quaternion q = Quaternion::Euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go || !go->scene()) return;
    go->scene()->Reparent(go, newParent ? newParent->gameObject() : nullptr, worldPositionStays);
}

size_t Transform::childCount() const { return gameObject() ? gameObject()->childCount() : 0; }

Transform* Transform::GetChild(size_t index) const {
    GameObject* c = gameObject() ? gameObject()->child(index) : nullptr;
    return c ? c->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    if (!go || !go->scene()) return 0;
    return go->scene()->SiblingIndex(go);
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    if (go && go->scene()) go->scene()->MoveSibling(go, index);
}

// The index lies far above any real sibling count.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = gameObject() ? gameObject()->FindByRelativePath(path) : nullptr;
    return g ? g->transform() : nullptr;
}

// A transform counts as a child of itself; a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

namespace {
uint64_t g_transformClock = 1;
}

// Each change stamps the transform with a new value of one clock, so the
// largest stamp along the parent chain grows whenever anything above changes.
void Transform::MarkChanged() { ownVersion_ = ++g_transformClock; }

// With stamps 5 on the parent and 7 here the result is 7; moving the parent next stamps it 8 or
// more, so the result rises too.
uint64_t Transform::version() const {
    uint64_t v = 0;
    for (const Transform* t = this; t; t = t->parent()) v = std::max(v, t->ownVersion_);
    return v;
}

void Transform::CopyLocalPoseFrom(const Transform& o) {
    localPosition_ = o.localPosition_;
    localRotation_ = o.localRotation_;
    localScale_ = o.localScale_;
    // Takes a fresh stamp instead of copying the source's, so readers of version() notice the new
    // pose.
    MarkChanged();
}

}  // namespace engine
