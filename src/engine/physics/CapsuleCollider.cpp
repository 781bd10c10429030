/*
 * Keeps the capsule's radius, height and axis. Each setter stores its value as given and then
 * calls ShapeChanged, so a world holding the collider hears of it; otherwise only the field
 * changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = axis;
    ShapeChanged();
}

}  // namespace engine
