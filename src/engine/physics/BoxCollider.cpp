/*
 * Stores the box's edge lengths and passes each change on through ShapeChanged, which does nothing
 * while the collider is in no world.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size_); }

void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}

}  // namespace engine
