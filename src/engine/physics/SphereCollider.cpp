/*
 * Keeps a sphere's radius as a reflected field and calls ShapeChanged whenever SetRadius stores
 * one.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius_); }

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

}  // namespace engine
