// MeshFilter: the geometry of an object. Prefabs describe it by shape, e.g.
//   {"type": "MeshFilter", "shape": "sphere", "radius": 0.5}
//   {"type": "MeshFilter", "shape": "lathe", "profile": [[0.3, 0], [0.4, 0.8]], "wallThickness": 0.04}
// and the mesh is built on first use. Filters with the same description share
// one Mesh, so a hundred balls cost one set of vertices (and one GPU buffer).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class MeshShape { None, Sphere, Box, Cylinder, Capsule, Cone, Lathe, Custom };

// "sphere", "box", ...; null for an unknown name.
const char* MeshShapeName(MeshShape s);
bool ParseMeshShape(const std::string& name, MeshShape& out);

template <>
struct FieldTraits<MeshShape> {
    static Json ToJson(const MeshShape& v) { return MeshShapeName(v); }
    static void FromJson(MeshShape& v, const Json& j, LoadContext& ctx);
    static void Copy(MeshShape& dst, const MeshShape& src, const CopyContext&) { dst = src; }
};

class MeshFilter : public Component {
    CUPDROP_COMPONENT(MeshFilter)
public:
    static void Reflect(TypeBuilder<MeshFilter>& t);

    // The mesh, built from the description when that changed. Null for "none"
    // and for a custom filter without a mesh.
    SharedMesh sharedMesh() const;
    const Mesh* mesh() const { return sharedMesh().get(); }
    // Uses a mesh built by code; the shape becomes "custom".
    void SetMesh(SharedMesh mesh);

    MeshShape shape() const { return shape_; }
    void SetShape(MeshShape s) { Set(shape_, s); }
    float radius() const { return radius_; }
    void SetRadius(float r) { Set(radius_, r); }
    float height() const { return height_; }
    void SetHeight(float h) { Set(height_, h); }
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s) { Set(size_, s); }
    int segments() const { return segments_; }
    void SetSegments(int n) { Set(segments_, n); }
    int rings() const { return rings_; }
    void SetRings(int n) { Set(rings_, n); }
    const std::vector<Vector2>& profile() const { return profile_; }
    void SetProfile(std::vector<Vector2> p) { Set(profile_, std::move(p)); }
    float wallThickness() const { return wallThickness_; }
    void SetWallThickness(float t) { Set(wallThickness_, t); }
    bool bottom() const { return bottom_; }
    void SetBottom(bool b) { Set(bottom_, b); }
    bool openTop() const { return openTop_; }
    void SetOpenTop(bool b) { Set(openTop_, b); }

    void OnCopiedFrom(const Component& source) override;

    // Builds (or finds in the shared cache) the mesh of a description.
    static SharedMesh BuildShared(MeshShape shape, float radius, float height, const Vector3& size, int segments,
                                  int rings, const std::vector<Vector2>& profile, float wallThickness, bool bottom,
                                  bool openTop);

private:
    template <class V>
    void Set(V& field, V value) {
        field = std::move(value);
        if (shape_ != MeshShape::Custom) dirty_ = true;
    }

    MeshShape shape_ = MeshShape::None;
    float radius_ = 0.5f;
    float height_ = 1.0f;
    Vector3 size_{1, 1, 1};
    int segments_ = 32;
    int rings_ = 16;
    std::vector<Vector2> profile_;
    float wallThickness_ = 0.0f;
    bool bottom_ = true;
    bool openTop_ = true;

    mutable SharedMesh mesh_;
    mutable bool dirty_ = true;
};

}  // namespace engine
