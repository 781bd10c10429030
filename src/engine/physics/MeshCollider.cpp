/*
 * Chooses between a mesh set by code and the one on the object's MeshFilter, and reports changes
 * of mesh or convexity through ShapeChanged.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"

namespace engine {

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) { t.Field("convex", &MeshCollider::convex_); }

void MeshCollider::SetConvex(bool value) {
    convex_ = value;
    ShapeChanged();
}

void MeshCollider::SetMesh(SharedMesh mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

SharedMesh MeshCollider::sharedMesh() const {
    if (mesh_) return mesh_;
    if (auto* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr) return filter->sharedMesh();
    return nullptr;
}

// The explicit mesh is not a reflected field, so it is copied here, null included. The source must
// be a MeshCollider, as the cast is unchecked.
void MeshCollider::OnCopiedFrom(const Component& source) {
    mesh_ = static_cast<const MeshCollider&>(source).mesh_;
}

}  // namespace engine
