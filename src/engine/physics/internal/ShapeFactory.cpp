/*
 * Turns a collider and its lossy scale into a Bullet shape, along with the thickness and volume
 * that continuous detection and mass sharing need. Build picks the shape by the collider's
 * concrete type and bakes the scale into its sizes. Mesh colliders go through Prepare first, which
 * makes the triangle tree and hull points unscaled, so that colliders of different scale can share
 * them. The cache holds weak pointers; the built shapes' data pointers are what keep a prepared
 * mesh alive.
 */
#include "engine/physics/internal/ShapeFactory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine::physics_internal {

namespace {

// Smallest size a shape may shrink to; zero-sized shapes break the solver.
constexpr float kMinSize = 1e-4f;
// Margins of the polyhedral shapes: small, since balls and cup walls are small.
constexpr float kMaxBoxMargin = 0.01f;
// Lies outside the hull's points, so a hull collides slightly larger than its mesh.
constexpr float kHullMargin = 0.005f;

float MaxAxis(const Vector3& s) { return std::max({s.x, s.y, s.z}); }
float SafeSize(float v) { return std::max(v, kMinSize); }

}  // namespace

// Members depend on those above them: the tree reads the triangle array, which reads the mesh's
// buffers. Destruction runs in reverse order, so keep this order.
struct ShapeFactory::MeshData {
    SharedMesh mesh;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    std::vector<btVector3> hull;  // vertices of the convex hull, unscaled
    Vector3 hullMin{}, hullMax{};
};

std::shared_ptr<ShapeFactory::MeshData> ShapeFactory::Prepare(const SharedMesh& mesh) {
    // Expired entries are swept before the lookup. The key is a bare address, which a new mesh may
    // reuse once the old one is gone; a live entry holds its mesh, so its address cannot be
    // reused.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.expired())
            it = meshes_.erase(it);
        else
            ++it;
    }
    auto found = meshes_.find(mesh.get());
    if (found != meshes_.end())
        if (auto live = found->second.lock()) return live;

    auto d = std::make_shared<MeshData>();
    d->mesh = mesh;
    const Mesh& m = *mesh;
    if (m.triangleCount() > 0 && m.vertexCount() > 0) {
        // Bullet reads the arrays in place; the shared mesh is immutable and we hold it.
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(m.triangleCount());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(m.vertexCount());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.positions.data());
        part.m_vertexStride = sizeof(Vector3);
        // Bullet's integer index type is 32 bits wide, matching the uint32_t indices; the stride
        // above covers three of them, one triangle.
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        d->triangles = std::make_unique<btTriangleIndexVertexArray>();
        d->triangles->addIndexedMesh(part, PHY_INTEGER);
        d->tree = std::make_unique<btBvhTriangleMeshShape>(d->triangles.get(), true, true);

        btConvexHullComputer hull;
        // The two zeros ask for no shrinking, so the hull passes through the outermost vertices.
        hull.compute(&m.positions[0].x, sizeof(Vector3), static_cast<int>(m.vertexCount()), 0, 0);
        // An empty result becomes two null pointers, an empty range, because taking the address of
        // element 0 would index an empty array.
        d->hull.assign(hull.vertices.size() ? &hull.vertices[0] : nullptr,
                       hull.vertices.size() ? &hull.vertices[0] + hull.vertices.size() : nullptr);
        if (!d->hull.empty()) {
            btVector3 lo = d->hull[0], hi = d->hull[0];
            for (const btVector3& v : d->hull) {
                lo.setMin(v);
                hi.setMax(v);
            }
            d->hullMin = FromBt(lo);
            d->hullMax = FromBt(hi);
        }
    }
    meshes_[mesh.get()] = d;
    return d;
}

BuiltShape ShapeFactory::Build(const Collider& collider, const Vector3& lossyScale, bool movable) {
    BuiltShape out;
    Vector3 s = AbsScale(lossyScale);

    if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives
        // 1.5.
        float r = SafeSize(sphere->radius() * MaxAxis(s));
        out.shape = std::make_unique<btSphereShape>(r);
        out.innerRadius = r;
        out.volume = 4.0f / 3.0f * kPi * r * r * r;
    } else if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        Vector3 h = Vector3::Scale(AbsScale(box->size()), s) * 0.5f;
        h = {SafeSize(h.x), SafeSize(h.y), SafeSize(h.z)};
        // The thinnest half limits the margin: 0.008 gives a margin of 0.004, while 0.02 or more
        // gives the full 0.01.
        float minHalf = std::min({h.x, h.y, h.z});
        auto shape = std::make_unique<btBoxShape>(ToBt(h));
        // The box margin sits inside its faces; it must not exceed the thinnest half.
        shape->setMargin(std::min(kMaxBoxMargin, minHalf * 0.5f));
        out.shape = std::move(shape);
        out.innerRadius = minHalf;
        out.volume = 8.0f * h.x * h.y * h.z;
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&collider)) {
        int axis = std::clamp(cap->direction(), 0, 2);
        float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = SafeSize(std::fabs(cap->radius()) * across);
        // Bullet wants the length between the cap centres, not the full height. Height 2 with
        // radius 0.5 leaves 1; height 0.5 with the same radius would be negative, so it becomes 0
        // and the capsule is a sphere.
        float cylinder = std::max(0.0f, std::fabs(cap->height()) * along - 2.0f * r);
        if (axis == 0)
            out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
            out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
            out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        out.innerRadius = r;
        out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
    } else if (auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
        SharedMesh mesh = meshCollider->sharedMesh();
        out.mesh = mesh.get();
        std::shared_ptr<MeshData> data = mesh ? Prepare(mesh) : nullptr;
        // A mesh without triangles or vertices has no tree and ends up here too, but only a
        // missing mesh is logged. The empty shape lets callers go on without a null check.
        if (!data || !data->tree) {
            if (!mesh) spdlog::error("MeshCollider on '{}' has no mesh", collider.gameObject()->name());
            out.shape = std::make_unique<btEmptyShape>();
            out.concave = true;
            return out;
        }
        bool hull = meshCollider->convex() || movable;
        if (!meshCollider->convex() && movable)
            spdlog::info("MeshCollider on '{}' moves with a Rigidbody; colliding with its convex hull",
                         collider.gameObject()->name());
        if (hull) {
            auto shape = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounding box update, which would otherwise run for each
            // point; recalcLocalAabb then does it once.
            for (const btVector3& v : data->hull) shape->addPoint(v, false);
            shape->recalcLocalAabb();
            shape->setLocalScaling(ToBt(s));
            shape->setMargin(kHullMargin);
            Vector3 ext = Vector3::Scale(data->hullMax - data->hullMin, s);
            out.innerRadius = SafeSize(std::min({ext.x, ext.y, ext.z}) * 0.5f);
            // The hull's volume is estimated as half its bounding box: extents 2 by 1 by 1 count
            // as 1.
            out.volume = SafeSize(ext.x) * SafeSize(ext.y) * SafeSize(ext.z) * 0.5f;
            out.shape = std::move(shape);
        } else {
            // The wrapper adds the scale and borrows the shared tree without owning it, so
            // out.data must live as long as this shape.
            out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(data->tree.get(), ToBt(s));
            out.concave = true;
        }
        out.data = data;
    } else {
        spdlog::error("Collider type {} on '{}' has no physics shape", collider.TypeName(),
                      collider.gameObject()->name());
        out.shape = std::make_unique<btEmptyShape>();
        out.concave = true;
    }
    return out;
}

}  // namespace engine::physics_internal
