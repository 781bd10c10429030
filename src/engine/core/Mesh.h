// Mesh: CPU-side triangle geometry (positions, normals, uvs, optional vertex
// colours, indices) and generators for the shapes the game is built from.
// It knows nothing of the GPU: the renderer uploads it and physics builds
// colliders from the same triangles.
//
// Winding: each triangle (a, b, c) has Cross(b - a, c - a) pointing out of the
// surface, the same way as its vertex normals.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned box.
struct Bounds {
    Vector3 min{};
    Vector3 max{};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return size() * 0.5f; }
    bool Contains(const Vector3& p, float tolerance = 0) const {
        return p.x >= min.x - tolerance && p.y >= min.y - tolerance && p.z >= min.z - tolerance &&
               p.x <= max.x + tolerance && p.y <= max.y + tolerance && p.z <= max.z + tolerance;
    }
    void Encapsulate(const Vector3& p);
    // Bounds of this box after a transform (the eight corners, re-boxed).
    Bounds Transformed(const Matrix4x4& m) const;
    bool operator==(const Bounds&) const = default;
};

// Options of a revolved profile.
struct LatheOptions {
    int segments = 32;
    // Greater than zero: a vessel (cup, bowl) whose inner wall lies this far
    // inside the profile, joined to the outer wall by a rim at the top, with a
    // floor this high above the base. Zero: a single surface of revolution.
    float wallThickness = 0.0f;
    // Closes the bottom with a disc (and, for a vessel, an inner floor).
    bool bottom = true;
    // False closes the top with a disc; a vessel then has no inner wall.
    bool openTop = true;
    // Profile corners sharper than this (degrees) get split normals.
    float creaseAngle = 35.0f;
};

class Mesh {
public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;  // empty, or one per vertex
    std::vector<uint32_t> indices;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // Bumped by MarkChanged(); the renderer re-uploads when it changes.
    uint64_t version() const { return version_; }
    // Call after editing the arrays by hand; also recomputes the bounds.
    void MarkChanged();

    // Appends another mesh, offsetting its indices.
    void Append(const Mesh& other);

    // UV sphere centred at the origin.
    static Mesh Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
    // Box centred at the origin, hard edges, one uv square per face.
    static Mesh Box(const Vector3& size = {1, 1, 1});
    // Cylinder along Y, centred at the origin, closed by discs when `caps`.
    static Mesh Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 32, bool caps = true);
    // Capsule along Y; `height` is the full height including both hemispheres.
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 32, int rings = 8);
    // Cone along Y: base disc at -height/2, apex at +height/2.
    static Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 32, bool base = true);
    // A profile of (radius, y) points, bottom to top, revolved around Y.
    static Mesh Lathe(const std::vector<Vector2>& profile, const LatheOptions& options = {});

private:
    Bounds bounds_{};
    uint64_t version_ = 1;
};

using SharedMesh = std::shared_ptr<const Mesh>;

}  // namespace engine
