// A collider made from triangles: the mesh set by code, or else the object's
// MeshFilter mesh (followed when the filter's mesh changes). `convex` makes a
// convex hull of the vertices; otherwise the triangles themselves collide,
// which only static and kinematic bodies can have (a moving Rigidbody uses
// the hull instead and says so in the log). A triangle mesh is hollow: a ball
// inside a cup stays inside.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
    CUPDROP_COMPONENT(MeshCollider)
public:
    static void Reflect(TypeBuilder<MeshCollider>& t);

    bool convex() const { return convex_; }
    void SetConvex(bool value);

    // A mesh of its own instead of the MeshFilter's; null goes back to the filter.
    void SetMesh(SharedMesh mesh);
    const SharedMesh& explicitMesh() const { return mesh_; }
    // The mesh in use: the explicit one, else the MeshFilter's (may be null).
    SharedMesh sharedMesh() const;

    void OnCopiedFrom(const Component& source) override;

private:
    bool convex_ = false;
    SharedMesh mesh_;
};

}  // namespace engine
