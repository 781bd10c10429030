/*
 * Turns a described shape into a mesh that filters with equal descriptions share. Loaded values
 * pass through the setters, which only mark the filter dirty; sharedMesh() later hands the whole
 * description to BuildShared, which looks it up by a text key and generates the mesh on a miss.
 * The cache holds weak pointers, so a mesh lives as long as someone uses it. Meshes set by code
 * bypass all of this. Neither the cache nor the lazy build takes a lock, so calls belong on one
 * thread.
 */
#include "engine/core/MeshFilter.h"

#include <cstdio>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Serves both directions, name to shape and back; a new shape needs its row here to be loaded or
// saved.
constexpr struct {
    MeshShape shape;
    const char* name;
} kShapeNames[] = {
    {MeshShape::None, "none"},         {MeshShape::Sphere, "sphere"}, {MeshShape::Box, "box"},
    {MeshShape::Cylinder, "cylinder"}, {MeshShape::Capsule, "capsule"}, {MeshShape::Cone, "cone"},
    {MeshShape::Lathe, "lathe"},       {MeshShape::Custom, "custom"},
};

// The profile of a lathe, checked while loading so a bad prefab names its place.
struct LatheProfile {
    std::vector<Vector2> points;
};

}  // namespace

// The wrapper type exists so that a profile can have its own traits: the plain vector traits parse
// it and the checks here follow.
template <>
struct FieldTraits<LatheProfile> {
    static Json ToJson(const LatheProfile& v) { return FieldTraits<std::vector<Vector2>>::ToJson(v.points); }
    static void FromJson(LatheProfile& v, const Json& j, LoadContext& ctx) {
        FieldTraits<std::vector<Vector2>>::FromJson(v.points, j, ctx);
        // An empty profile passes, as shapes other than a lathe have none; a single point is
        // refused.
        if (!v.points.empty() && v.points.size() < 2) ctx.Fail("a lathe profile needs at least two [radius, y] points");
        for (size_t i = 0; i < v.points.size(); ++i)
            if (v.points[i].x < 0) {
                // The index is pushed before failing so that the error can point to the offending
                // entry.
                ctx.Push(i);
                ctx.Fail("a profile radius cannot be negative");
            }
    }
    static void Copy(LatheProfile& dst, const LatheProfile& src, const CopyContext&) { dst = src; }
};

const char* MeshShapeName(MeshShape s) {
    for (auto& e : kShapeNames)
        if (e.shape == s) return e.name;
    return "none";
}

// Matches exactly, including case, and leaves out untouched when the name is unknown.
bool ParseMeshShape(const std::string& name, MeshShape& out) {
    for (auto& e : kShapeNames)
        if (name == e.name) {
            out = e.shape;
            return true;
        }
    return false;
}

void FieldTraits<MeshShape>::FromJson(MeshShape& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string() || !ParseMeshShape(j.get<std::string>(), v))
        ctx.Fail("expected a shape: \"none\", \"sphere\", \"box\", \"cylinder\", \"capsule\", \"cone\" or \"lathe\"");
    // "custom" is in the name table and therefore parses, so it has to be refused separately.
    if (v == MeshShape::Custom) ctx.Fail("a \"custom\" mesh is set by code and cannot be loaded");
}

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    using M = MeshFilter;
    // Writes go through the setters, not the fields, because that marks the mesh for rebuilding.
    // Since nothing is built until it is asked for, the order of the properties does not matter.
    t.Property<MeshShape>(
         "shape", [](const M& m) { return m.shape_; }, [](M& m, const MeshShape& v) { m.SetShape(v); })
        .Property<float>(
            "radius", [](const M& m) { return m.radius_; }, [](M& m, const float& v) { m.SetRadius(v); })
        .Property<float>(
            "height", [](const M& m) { return m.height_; }, [](M& m, const float& v) { m.SetHeight(v); })
        .Property<Vector3>(
            "size", [](const M& m) { return m.size_; }, [](M& m, const Vector3& v) { m.SetSize(v); })
        .Property<int32_t>(
            "segments", [](const M& m) { return m.segments_; }, [](M& m, const int32_t& v) { m.SetSegments(v); })
        .Property<int32_t>(
            "rings", [](const M& m) { return m.rings_; }, [](M& m, const int32_t& v) { m.SetRings(v); })
        .Property<LatheProfile>(
            "profile", [](const M& m) { return LatheProfile{m.profile_}; },
            [](M& m, const LatheProfile& v) { m.SetProfile(v.points); })
        .Property<float>(
            "wallThickness", [](const M& m) { return m.wallThickness_; },
            [](M& m, const float& v) { m.SetWallThickness(v); })
        .Property<bool>(
            "bottom", [](const M& m) { return m.bottom_; }, [](M& m, const bool& v) { m.SetBottom(v); })
        .Property<bool>(
            "openTop", [](const M& m) { return m.openTop_; }, [](M& m, const bool& v) { m.SetOpenTop(v); });
}

// Several changes in a row cost one build, at the next call. The old mesh is replaced and not
// edited, so whoever still holds it keeps a valid one.
SharedMesh MeshFilter::sharedMesh() const {
    if (dirty_ && shape_ != MeshShape::Custom) {
        mesh_ = BuildShared(shape_, radius_, height_, size_, segments_, rings_, profile_, wallThickness_, bottom_,
                            openTop_);
        dirty_ = false;
    }
    return mesh_;
}

// While the shape is custom, the other setters store their values without marking the filter
// dirty, so this mesh stays. Setting an ordinary shape marks it dirty and the next sharedMesh()
// replaces the mesh.
void MeshFilter::SetMesh(SharedMesh mesh) {
    shape_ = MeshShape::Custom;
    mesh_ = std::move(mesh);
    dirty_ = false;
}

void MeshFilter::OnCopiedFrom(const Component& source) {
    // A mesh built by code is not in the description; share it with the copy.
    const auto& src = static_cast<const MeshFilter&>(source);
    // Other shapes need nothing here: the copy builds from its own description and finds the same
    // mesh in the cache. The source must be a MeshFilter, as the cast is unchecked.
    if (src.shape_ == MeshShape::Custom) {
        mesh_ = src.mesh_;
        dirty_ = false;
    }
}

SharedMesh MeshFilter::BuildShared(MeshShape shape, float radius, float height, const Vector3& size, int segments,
                                   int rings, const std::vector<Vector2>& profile, float wallThickness, bool bottom,
                                   bool openTop) {
    if (shape == MeshShape::None || shape == MeshShape::Custom) return nullptr;
    // Clamped before the key is made, so 1000 and 256 segments lead to the same entry.
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 1, 256);

    // Only the values that shape reads go into the key.
    char buf[160];
    // The name comes first so that shapes with equal numbers stay apart. %g keeps six significant
    // digits; descriptions that differ only beyond that share a mesh. A value that starts to
    // affect a shape must be added to its key, or filters would receive each other's meshes.
    std::string key = MeshShapeName(shape);
    switch (shape) {
        case MeshShape::Sphere:
        case MeshShape::Capsule:
            std::snprintf(buf, sizeof buf, ":%g:%g:%d:%d", radius, height, segments, rings);
            break;
        case MeshShape::Box:
            std::snprintf(buf, sizeof buf, ":%g:%g:%g", size.x, size.y, size.z);
            break;
        case MeshShape::Cylinder:
        case MeshShape::Cone:
            std::snprintf(buf, sizeof buf, ":%g:%g:%d:%d", radius, height, segments, bottom ? 1 : 0);
            break;
        default:
            // The lathe case: 32 segments, wall 0.04, closed bottom and open top with points (0.3,
            // 0) and (0.4, 0.8) give "lathe:32:0.04:10:0.3,0:0.4,0.8".
            std::snprintf(buf, sizeof buf, ":%d:%g:%d%d", segments, wallThickness, bottom ? 1 : 0, openTop ? 1 : 0);
            break;
    }
    key += buf;
    if (shape == MeshShape::Lathe)
        for (const Vector2& p : profile) {
            std::snprintf(buf, sizeof buf, ":%g,%g", p.x, p.y);
            key += buf;
        }

    static std::map<std::string, std::weak_ptr<const Mesh>> cache;
    auto it = cache.find(key);
    // lock() yields null once the last user has let go, and the mesh is then built anew.
    if (it != cache.end())
        if (SharedMesh m = it->second.lock()) return m;

    Mesh m;
    switch (shape) {
        case MeshShape::Sphere: m = Mesh::Sphere(radius, segments, rings); break;
        case MeshShape::Box: m = Mesh::Box(size); break;
        // For a cylinder, bottom stands for both caps.
        case MeshShape::Cylinder: m = Mesh::Cylinder(radius, height, segments, bottom); break;
        // Mesh::Capsule counts rings per hemisphere, so the total is halved: 16 becomes 8 for
        // each, and 1 still gives 1.
        case MeshShape::Capsule: m = Mesh::Capsule(radius, height, segments, std::max(rings / 2, 1)); break;
        case MeshShape::Cone: m = Mesh::Cone(radius, height, segments, bottom); break;
        case MeshShape::Lathe: {
            LatheOptions o;
            o.segments = segments;
            o.wallThickness = wallThickness;
            o.bottom = bottom;
            o.openTop = openTop;
            m = Mesh::Lathe(profile, o);
            // The empty mesh is cached like any other, so the message does not repeat while that
            // mesh is in use.
            if (profile.size() < 2) spdlog::error("MeshFilter: a lathe without a profile has no mesh");
            break;
        }
        default: break;
    }
    auto shared = std::make_shared<const Mesh>(std::move(m));
    // Drop entries whose meshes are gone, now and then, so the map stays small.
    if (cache.size() > 64)
        for (auto e = cache.begin(); e != cache.end();) e = e->second.expired() ? cache.erase(e) : std::next(e);
    // Looked up again by key because the sweep may have erased the expired entry that `it` refers
    // to.
    cache[key] = shared;
    return shared;
}

}  // namespace engine
