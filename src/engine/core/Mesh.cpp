/*
 * Builds and edits triangle meshes on the CPU. Apart from the box, the shapes are outlines in the
 * (radius, y) half-plane that Revolve sweeps around Y: sphere and capsule supply their own
 * normals, while cylinder, cone and lathe send corner points through ShadeOutline, which derives
 * them. The direction of an outline decides both winding and normals, so its outer side must run
 * from bottom to top. Generators fill the public arrays and then call Finish, which brings bounds
 * and version in line with the data.
 */
#include "engine/core/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Only ever grows the box. Start from a real point, because a default box would keep the origin
// inside the result.
void Bounds::Encapsulate(const Vector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

Bounds Bounds::Transformed(const Matrix4x4& m) const {
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose max over min for x, y and z: i = 5 (binary 101) is the corner
        // (max.x, min.y, max.z).
        Vector3 c{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        Vector3 p = m.MultiplyPoint(c);
        if (i == 0)
            out.min = out.max = p;
        else
            out.Encapsulate(p);
    }
    // The result is axis-aligned again, so a rotation can enlarge it: a unit cube turned 45
    // degrees about Y comes out about 1.414 wide in x and z.
    return out;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    bounds_.min = bounds_.max = positions[0];
    for (const Vector3& p : positions) bounds_.Encapsulate(p);
}

// Sums per index, not per place, so vertices duplicated at a seam or hard edge keep separate
// normals. Indices must be below positions.size(). The version stays as it was; call MarkChanged()
// afterwards if the mesh is already in use.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3{});
    // Written as t + 2 < size so that an incomplete last triangle is ignored and a short list
    // cannot wrap the unsigned subtraction.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Unnormalised cross product: larger triangles weigh more.
        Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        Vector3 u = n.Normalized();
        // A vertex that no triangle uses, or only triangles without area, sums to zero and gets
        // Up, so no normal is left without a direction.
        n = u.SqrLength() > 0 ? u : Vector3::Up();
    }
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++version_;
}

void Mesh::Append(const Mesh& o) {
    // Must be read before the insert: it is the offset for the appended indices. With 4 vertices
    // here, index 2 of the other mesh becomes 6.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const bool hadColors = !colors.empty() || positions.empty();
    positions.insert(positions.end(), o.positions.begin(), o.positions.end());
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    // Colours stay all-or-nothing: pad with white where one side had none.
    if (!o.colors.empty() || (hadColors && !colors.empty())) {
        // Gives the vertices that were here first their white; if they already have colours the
        // size is unchanged. Adding 3 coloured vertices to 4 plain ones yields 4 whites followed
        // by the 3 colours.
        colors.resize(base, Color::White());
        if (o.colors.empty())
            colors.resize(positions.size(), Color::White());
        else
            colors.insert(colors.end(), o.colors.begin(), o.colors.end());
    }
    for (uint32_t i : o.indices) indices.push_back(base + i);
    MarkChanged();
}

namespace {

// Radii below this count as lying on the axis, where a ring shrinks to a point.
constexpr float kAxisEpsilon = 1e-6f;

// One point of an outline in the (radius, y) half-plane with its normal there
// and its texture v. Two points at the same place make a crease.
struct ProfilePoint {
    float r, y;
    float nr, ny;
    float v;
};

// Revolves an outline around Y. Consecutive points form the strips; the side
// of each strip given by Cross(tangent, direction of turning) faces out, which
// for a tangent (dr, dy) is the half-plane normal (dy, -dr).
void Revolve(const std::vector<ProfilePoint>& pts, int segments, Mesh& m) {
    segments = std::max(segments, 3);
    // One column more than segments: the seam has two vertices per point, one with u = 0 and one
    // with u = 1, or the texture would run backwards across the last segment.
    const uint32_t cols = static_cast<uint32_t>(segments) + 1;
    // Indices start after the vertices already in m, so revolving adds to a mesh instead of
    // replacing it.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const ProfilePoint& p : pts) {
        for (uint32_t j = 0; j < cols; ++j) {
            float u = static_cast<float>(j) / static_cast<float>(segments);
            float th = u * 2.0f * kPi;
            float c = std::cos(th), s = std::sin(th);
            if (j == cols - 1) c = 1, s = 0;  // exact seam
            m.positions.push_back({p.r * c, p.y, p.r * s});
            m.normals.push_back(Vector3{p.nr * c, p.ny, p.nr * s}.Normalized());
            m.uvs.push_back({u, p.v});
        }
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const ProfilePoint& lo = pts[i];
        const ProfilePoint& hi = pts[i + 1];
        float dr = hi.r - lo.r, dy = hi.y - lo.y;
        if (dr * dr + dy * dy < 1e-12f) continue;  // a crease: same place, two normals
        bool loAxis = lo.r < kAxisEpsilon, hiAxis = hi.r < kAxisEpsilon;
        if (loAxis && hiAxis) continue;
        for (uint32_t j = 0; j < cols - 1; ++j) {
            uint32_t a = base + static_cast<uint32_t>(i) * cols + j;  // lo, j
            uint32_t b = a + cols;                                   // hi, j
            uint32_t c = a + 1;                                      // lo, j+1
            uint32_t d = b + 1;                                      // hi, j+1
            // A ring on the axis has all its vertices in one place, so the triangle with two
            // corners there has no area and is left out. Strips touching the axis thus give one
            // triangle per segment, others two.
            if (!loAxis) m.indices.insert(m.indices.end(), {a, b, c});
            if (!hiAxis) m.indices.insert(m.indices.end(), {b, d, c});
        }
    }
}

// Normals and v for a polyline outline; corners sharper than the crease angle
// are split into two points.
std::vector<ProfilePoint> ShadeOutline(std::vector<Vector2> pts, float creaseDeg) {
    // Drop repeated points: they carry no direction.
    std::vector<Vector2> clean;
    for (const Vector2& p : pts)
        if (clean.empty() || (p - clean.back()).Length() > 1e-6f) clean.push_back(p);
    std::vector<ProfilePoint> out;
    if (clean.size() < 2) return out;

    std::vector<Vector2> segN;
    std::vector<float> arc{0};
    for (size_t i = 0; i + 1 < clean.size(); ++i) {
        Vector2 t = clean[i + 1] - clean[i];
        float len = t.Length();
        // Uses the same (dy, -dr) rule as Revolve, so normals agree with the winding. The length
        // cannot be zero because repeated points are gone.
        segN.push_back(Vector2{t.y, -t.x} / len);
        arc.push_back(arc.back() + len);
    }
    const float total = arc.back();
    const float cosCrease = std::cos(creaseDeg * kDeg2Rad);
    auto emit = [&](size_t i, Vector2 n) {
        // v is the share of the outline's length covered so far, which keeps the texture evenly
        // spread. A capped cylinder of radius 0.5 and height 1 has pieces of 0.5, 1 and 0.5, so
        // its side spans v from 0.25 to 0.75.
        out.push_back({std::max(clean[i].x, 0.0f), clean[i].y, n.x, n.y, arc[i] / total});
    };
    for (size_t i = 0; i < clean.size(); ++i) {
        if (i == 0) {
            emit(i, segN.front());
        } else if (i == clean.size() - 1) {
            emit(i, segN.back());
        } else {
            Vector2 a = segN[i - 1], b = segN[i];
            float cosAng = a.x * b.x + a.y * b.y;
            // A smaller cosine means a sharper corner. At 35 degrees the limit is about 0.819; a
            // cylinder's rim has cosine 0 and is split, and Revolve then skips the empty strip
            // between the two points.
            if (cosAng < cosCrease) {
                emit(i, a);
                emit(i, b);
            } else {
                Vector2 n = a + b;
                emit(i, n / n.Length());
            }
        }
    }
    return out;
}

// Smooth vertex normals of an open polyline (for offsetting a wall).
std::vector<Vector2> PolylineNormals(const std::vector<Vector2>& p) {
    // Needs at least two points, since the end normals are taken from the first and last segment;
    // Lathe checks this before calling.
    std::vector<Vector2> segN;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vector2 t = p[i + 1] - p[i];
        float len = std::max(t.Length(), 1e-9f);
        segN.push_back(Vector2{t.y, -t.x} / len);
    }
    std::vector<Vector2> n(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        if (i == 0) {
            n[i] = segN.front();
        } else if (i == p.size() - 1) {
            n[i] = segN.back();
        } else {
            Vector2 s = segN[i - 1] + segN[i];
            float len = s.Length();
            Vector2 avg = len > 1e-6f ? s / len : segN[i];
            // Miter: keep the wall equally thick around a bend.
            float c = std::max(avg.x * segN[i].x + avg.y * segN[i].y, 0.3f);
            n[i] = avg / c;
        }
    }
    return n;
}

// The inner wall of a vessel, top first: the profile moved inwards by the
// wall thickness, cut (or stretched) to run from `lowY` up to the rim.
std::vector<Vector2> InnerWall(const std::vector<Vector2>& outer, float thickness, float lowY) {
    std::vector<Vector2> n = PolylineNormals(outer);
    std::vector<Vector2> q;
    for (size_t i = 0; i < outer.size(); ++i) q.push_back(outer[i] - n[i] * thickness);
    const float highY = outer.back().y;
    // Finds the point at height y on the line through a and b, also beyond its ends, which is how
    // the wall gets stretched. A level segment has no single answer and keeps a's radius.
    auto atY = [](Vector2 a, Vector2 b, float y) {
        float dy = b.y - a.y;
        return std::fabs(dy) < 1e-9f ? Vector2{a.x, y} : a + (b - a) * ((y - a.y) / dy);
    };
    size_t k = 0;
    while (k < q.size() && q[k].y <= lowY) ++k;
    // k is the first moved point above lowY. Without one, or if the wall starts at or above the
    // rim, there is no room for an inside and the result is empty.
    if (k == q.size() || (k == 0 && q[0].y >= highY)) return {};
    std::vector<Vector2> band;
    // For the profile (0.3, 0), (0.4, 0.8) with thickness 0.04 and lowY 0.04, the moved wall is
    // cut at radius 0.265 at the floor and 0.360 at the rim.
    band.push_back(k == 0 ? atY(q[0], q[1], lowY) : atY(q[k - 1], q[k], lowY));
    for (size_t i = k; i < q.size() && q[i].y < highY; ++i) band.push_back(q[i]);
    size_t m = k;
    while (m < q.size() && q[m].y < highY) ++m;
    band.push_back(m == q.size() ? atY(q[q.size() - 2], q.back(), highY) : atY(q[m - 1], q[m], highY));
    for (Vector2& p : band) p.x = std::max(p.x, 0.0f);
    // Top first, so that the outline continues over the rim and down the inside, which turns the
    // inner normals towards the axis.
    std::reverse(band.begin(), band.end());
    return band;
}

void Finish(Mesh& m) { m.MarkChanged(); }

}  // namespace

Mesh Mesh::Sphere(float radius, int segments, int rings) {
    // Two rings are the least that give a row between the poles; with one, both points would lie
    // on the axis and no triangle would result.
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> pts;
    for (int i = 0; i <= rings; ++i) {
        float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 at the bottom pole
        float nr = std::sin(phi), ny = -std::cos(phi);
        // sin(kPi) is not exactly zero in floating point, so the poles are put on the axis by
        // hand.
        if (i == 0 || i == rings) nr = 0;
        pts.push_back({radius * nr, radius * ny, nr, ny, static_cast<float>(i) / static_cast<float>(rings)});
    }
    Mesh m;
    Revolve(pts, segments, m);
    Finish(m);
    return m;
}

Mesh Mesh::Box(const Vector3& size) {
    Mesh m;
    Vector3 h = size * 0.5f;
    // Each face: normal, then the two in-plane axes u, v with Cross(u, v) = normal.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vector3 &n = f[0], &u = f[1], &v = f[2];
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // p is a corner of the cube from -1 to 1, scaled per component by the half size. Four
            // vertices per face, 24 in all, keep the edges hard.
            Vector3 p = n + u * c[0] + v * c[1];
            m.positions.push_back(Vector3::Scale(p, h));
            m.normals.push_back(n);
            // Texture u runs against the u axis: seen from outside, with our
            // cameras looking along +Z, that reads left to right.
            m.uvs.push_back({(1 - c[0]) * 0.5f, (c[1] + 1) * 0.5f});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Finish(m);
    return m;
}

Mesh Mesh::Cylinder(float radius, float height, int segments, bool caps) {
    float h = height * 0.5f;
    std::vector<Vector2> outline;
    if (caps) outline.push_back({0, -h});
    outline.push_back({radius, -h});
    outline.push_back({radius, h});
    if (caps) outline.push_back({0, h});
    Mesh m;
    Revolve(ShadeOutline(outline, 35.0f), segments, m);
    Finish(m);
    return m;
}

Mesh Mesh::Capsule(float radius, float height, int segments, int rings) {
    rings = std::max(rings, 1);
    // A height below two radii leaves no straight part, and the capsule becomes a sphere of that
    // radius.
    float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
    std::vector<ProfilePoint> pts;
    const float total = 2 * half + kPi * radius;
    auto push = [&](float phi, float yOff, float arc) {
        float nr = std::sin(phi), ny = -std::cos(phi);
        if (phi <= 0 || phi >= kPi) nr = 0;
        pts.push_back({radius * nr, yOff + radius * ny, nr, ny, total > 0 ? arc / total : 0});
    };
    for (int i = 0; i <= rings; ++i) {  // lower hemisphere, pole to equator
        float phi = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        push(phi, -half, radius * phi);
    }
    for (int i = 0; i <= rings; ++i) {  // upper hemisphere, equator to pole
        float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        // Without a straight part this equator repeats the last point of the lower half.
        if (i == 0 && half <= 0) continue;
        // The straight part adds 2 * half to the arc, so v rises along the side: for radius 0.5
        // and height 2 it goes from about 0.31 to 0.69.
        push(phi, half, 2 * half + radius * phi);
    }
    Mesh m;
    Revolve(pts, segments, m);
    Finish(m);
    return m;
}

Mesh Mesh::Cone(float radius, float height, int segments, bool base) {
    float h = height * 0.5f;
    std::vector<Vector2> outline;
    if (base) outline.push_back({0, -h});
    outline.push_back({radius, -h});
    outline.push_back({0, h});
    Mesh m;
    // The tip remains a full ring of vertices, each with the slope normal of its own column, so
    // the shading does not collapse to one direction there.
    Revolve(ShadeOutline(outline, 35.0f), segments, m);
    Finish(m);
    return m;
}

Mesh Mesh::Lathe(const std::vector<Vector2>& profileIn, const LatheOptions& o) {
    Mesh m;
    std::vector<Vector2> profile;
    for (const Vector2& p : profileIn)
        if (profile.empty() || (p - profile.back()).Length() > 1e-6f) profile.push_back({std::max(p.x, 0.0f), p.y});
    // Too few distinct points give an empty mesh, not an error.
    if (profile.size() < 2) return m;

    const Vector2 first = profile.front(), last = profile.back();
    std::vector<Vector2> outline;
    const bool vessel = o.wallThickness > 0 && o.openTop;
    // The outline is assembled in one run: base centre, outer wall, rim, inner wall, floor centre.
    // The cup (0.3, 0), (0.4, 0.8) of thickness 0.04 becomes (0, 0), (0.3, 0), (0.4, 0.8), (0.360,
    // 0.8), (0.265, 0.04), (0, 0.04).
    if (o.bottom && first.x > kAxisEpsilon) outline.push_back({0, first.y});
    outline.insert(outline.end(), profile.begin(), profile.end());
    if (vessel) {
        const float floorY = first.y + o.wallThickness;
        std::vector<Vector2> inner = InnerWall(profile, o.wallThickness, o.bottom ? floorY : first.y);
        // If the wall leaves no room inside, the outer surface stands alone with an open top.
        if (inner.size() >= 2) {
            outline.insert(outline.end(), inner.begin(), inner.end());
            if (o.bottom) {
                if (inner.back().x > kAxisEpsilon) outline.push_back({0, inner.back().y});
            } else {
                outline.push_back(first);  // the bottom rim of a tube
            }
        }
    } else if (!o.openTop && last.x > kAxisEpsilon) {
        outline.push_back({0, last.y});
    }
    Revolve(ShadeOutline(outline, o.creaseAngle), o.segments, m);
    Finish(m);
    return m;
}

}  // namespace engine
