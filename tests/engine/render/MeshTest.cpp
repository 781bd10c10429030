/*
 * Tests the mesh generators and the MeshFilter component that picks one from a description. The
 * generator tests measure each mesh instead of comparing it with stored vertices: volume, open
 * edges, normals and bounds must agree with the formulas given in Cases. The MeshFilter tests
 * build prefabs from JSON into a templates scene and instantiate copies into a live one, checking
 * when two filters hold the same mesh. Types have to be registered before a prefab is loaded, so
 * the fixture does that in SetUp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/app/PrefabLoader.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Signed volume by the divergence theorem: positive when every triangle winds
// outwards, and equal to the enclosed volume for a closed surface.
double SignedVolume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vector3& a = m.positions[m.indices[t]];
        const Vector3& b = m.positions[m.indices[t + 1]];
        const Vector3& c = m.positions[m.indices[t + 2]];
        // Each triangle spans a tetrahedron with the origin. Corners (1,0,0), (0,1,0), (0,0,1) add
        // 1/6, and the reversed order adds -1/6. The origin may lie outside the mesh, because the
        // surplus parts cancel.
        v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    return v;
}

// Edges between welded positions that are not shared by exactly two
// triangles, walked in opposite directions: zero for a closed, consistently
// wound surface.
int OpenEdges(const Mesh& m) {
    // Welds by rounding to 1/10000, so 0.3 and 0.30001 both become 3000. Vertices repeated for
    // separate normals or texture coordinates thus count as one point; without this every box face
    // would look open along its border.
    auto key = [](const Vector3& p) {
        auto q = [](float f) { return static_cast<long>(std::lround(f * 1e4f)); };
        return std::make_tuple(q(p.x), q(p.y), q(p.z));
    };
    using K = decltype(key(Vector3{}));
    std::map<std::pair<K, K>, int> directed;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            K a = key(m.positions[m.indices[t + e]]);
            K b = key(m.positions[m.indices[t + (e + 1) % 3]]);
            // A triangle with two corners welded into one, as can happen at a pole, has an edge of
            // no length, which has no opposite to look for.
            if (a != b) directed[{a, b}]++;
        }
    int open = 0;
    for (auto& [edge, n] : directed) {
        auto rev = directed.find({edge.second, edge.first});
        // A lone triangle gives 3, since none of its edges is walked backwards. An edge walked
        // twice in the same direction also counts, which catches a flipped neighbour.
        if (n != 1 || rev == directed.end() || rev->second != 1) ++open;
    }
    return open;
}

void ExpectWellFormed(const Mesh& m) {
    // The size and index checks are ASSERTs because the loops below read the arrays through those
    // indices.
    ASSERT_GT(m.vertexCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.vertexCount());
    ASSERT_EQ(m.uvs.size(), m.vertexCount());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertexCount());
    for (const Vector3& n : m.normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
    for (const Vector3& p : m.positions) EXPECT_TRUE(m.bounds().Contains(p, 1e-5f));
    // Every face turns the same way as the normals at its corners.
    int against = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        Vector3 face = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle of almost no area has no dependable face direction, so it is not judged.
        if (face.Length() < 1e-9f) continue;
        Vector3 avg = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vector3::Dot(face, avg) <= 0) ++against;
    }
    EXPECT_EQ(against, 0);
}

struct ShapeCase {
    const char* name;
    Mesh mesh;
    double volume;    // expected enclosed volume
    double tolerance; // relative, for the tessellation
    Vector3 min, max;
};

// Pairs of radius and height. The radius grows evenly, 0.30 to 0.36 to 0.42, so the middle point
// lies on a straight wall and the whole solid is a single frustum.
const std::vector<Vector2> kCupProfile = {{0.30f, 0.0f}, {0.36f, 0.5f}, {0.42f, 1.0f}};

// Volume of a truncated cone. Equal radii reduce it to a cylinder, and a radius of 0 at one end to
// a cone.
double FrustumVolume(float r0, float r1, float h) { return kPi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0; }

std::vector<ShapeCase> Cases() {
    LatheOptions cup;
    cup.segments = 48;
    cup.wallThickness = 0.04f;
    LatheOptions solid;
    solid.segments = 48;
    solid.openTop = false;
    LatheOptions tube = cup;
    tube.bottom = false;
    // Outer solid minus the cavity; the cavity's exact size depends on the
    // slanted wall, so the frustum of the inner radii is a close estimate.
    const double outer = FrustumVolume(0.30f, 0.42f, 1.0f);
    // The capsule's height of 2 includes both caps: a radius of 0.5 leaves a cylinder of length 1
    // plus one full sphere. For the cup, the cavity radii 0.26 and 0.38 are the outer ones less
    // the 0.04 wall, and its height 0.96 leaves out a floor of the same thickness. The tube has no
    // floor, so its cavity runs the full height of 1.
    return {
        {"sphere", Mesh::Sphere(0.5f, 48, 24), 4.0 / 3.0 * kPi * 0.125, 0.01, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"box", Mesh::Box({1, 2, 3}), 6.0, 1e-5, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 64), kPi * 0.25 * 2, 0.01, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", Mesh::Capsule(0.5f, 2, 48, 12), kPi * 0.25 * 1 + 4.0 / 3.0 * kPi * 0.125, 0.01,
         {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", Mesh::Cone(0.5f, 1, 64), kPi * 0.25 / 3, 0.01, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"lathe solid", Mesh::Lathe(kCupProfile, solid), outer, 0.01, {-0.42f, 0, -0.42f}, {0.42f, 1, 0.42f}},
        {"lathe cup", Mesh::Lathe(kCupProfile, cup), outer - FrustumVolume(0.26f, 0.38f, 0.96f), 0.08,
         {-0.42f, 0, -0.42f}, {0.42f, 1, 0.42f}},
        {"lathe tube", Mesh::Lathe(kCupProfile, tube), outer - FrustumVolume(0.26f, 0.38f, 1.0f), 0.08,
         {-0.42f, 0, -0.42f}, {0.42f, 1, 0.42f}},
    };
}

}  // namespace

TEST(MeshTest, GeneratedShapesAreClosedOutwardAndBounded) {
    for (const ShapeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ExpectWellFormed(c.mesh);
        EXPECT_EQ(OpenEdges(c.mesh), 0);
        double v = SignedVolume(c.mesh);
        // The tolerance is relative, so it is scaled by the volume: for the sphere, 0.01 of about
        // 0.524 allows an error of about 0.005.
        EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        const Bounds& b = c.mesh.bounds();
        // Reads x, y and z by index, which relies on Vector3 storing its floats side by side in
        // that order.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR((&b.min.x)[k], (&c.min.x)[k], 2e-3f) << "min axis " << k;
            EXPECT_NEAR((&b.max.x)[k], (&c.max.x)[k], 2e-3f) << "max axis " << k;
        }
    }
}

TEST(MeshTest, CountsFollowTheTessellation) {
    Mesh s = Mesh::Sphere(1, 8, 4);
    // Four bands need five rings, and eight columns need nine vertices per ring because the seam
    // is stored twice: 45 in all.
    EXPECT_EQ(s.vertexCount(), 5u * 9u);
    // 32 cells of two triangles make 64; each pole saves 8, leaving 48.
    EXPECT_EQ(s.triangleCount(), 2u * 8u * 4u - 2u * 8u);  // one triangle per column at each pole
    Mesh b = Mesh::Box();
    // Four vertices for each of six faces, so that every face can have flat normals of its own.
    EXPECT_EQ(b.vertexCount(), 24u);
    EXPECT_EQ(b.triangleCount(), 12u);
    Mesh c = Mesh::Cylinder(1, 1, 10, false);
    EXPECT_EQ(c.triangleCount(), 20u);
    EXPECT_GT(OpenEdges(c), 0);  // no caps: open at both ends
}

TEST(MeshTest, CupHasAnInnerWallAFloorAndAnOpenTop) {
    LatheOptions o;
    o.wallThickness = 0.05f;
    Mesh m = Mesh::Lathe(kCupProfile, o);
    bool inwardWall = false, floorUp = false, baseDown = false;
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        const Vector3& p = m.positions[i];
        const Vector3& n = m.normals[i];
        Vector3 radial = Vector3{p.x, 0, p.z}.Normalized();
        // The wall leans by 0.12 over a height of 1, so an inner normal points about 0.99 towards
        // the axis and passes the 0.9 limit. The profile point at height 0.5 is what puts vertices
        // in this band.
        if (p.y > 0.3f && p.y < 0.7f && Vector3::Dot(n, radial) < -0.9f) inwardWall = true;
        // The cup's floor is as thick as its wall, so its upper side lies at 0.05.
        if (std::fabs(p.y - 0.05f) < 1e-4f && n.y > 0.99f) floorUp = true;
        if (std::fabs(p.y) < 1e-4f && n.y < -0.99f) baseDown = true;
    }
    EXPECT_TRUE(inwardWall);
    EXPECT_TRUE(floorUp);
    EXPECT_TRUE(baseDown);
    // A vertical line down the middle meets the floor and the base, nothing at the top.
    for (const Vector3& p : m.positions)
        if (std::fabs(p.x) < 1e-5f && std::fabs(p.z) < 1e-5f) {
            // A vertex on the axis above the floor would belong to a lid.
            EXPECT_LT(p.y, 0.051f);
        }
}

TEST(MeshTest, AppendOffsetsIndicesAndKeepsColoursAligned) {
    Mesh a = Mesh::Box();
    Mesh b = Mesh::Sphere(1, 6, 4);
    // Only b has colours. Append has to fill in white for the vertices of a, or b's red would land
    // on the wrong ones.
    b.colors.assign(b.vertexCount(), Color{1, 0, 0, 1});
    size_t aVerts = a.vertexCount();
    a.Append(b);
    EXPECT_EQ(a.vertexCount(), aVerts + b.vertexCount());
    EXPECT_EQ(a.colors.size(), a.vertexCount());
    EXPECT_EQ(a.colors.front(), Color::White());
    EXPECT_EQ(a.colors.back(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(a.indices.back(), b.indices.back() + aVerts);
    // The unit sphere reaches x 1, so the bounds must take in the appended vertices.
    EXPECT_NEAR(a.bounds().max.x, 1.0f, 1e-5f);
}

TEST(MeshTest, RecalculatedNormalsMatchTheSphere) {
    Mesh m = Mesh::Sphere(2, 32, 16);
    Mesh r = m;
    r.RecalculateNormals();
    for (size_t i = 0; i < m.vertexCount(); ++i)
        if (std::fabs(m.positions[i].y) < 1.9f) {  // poles and seams average differently
            EXPECT_GT(Vector3::Dot(m.normals[i], r.normals[i]), 0.99f);
        }
}

// ---------------------------------------------------------------- MeshFilter

class MeshFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        TypeRegistry::Register<MeshFilter>();
    }
    GameObject* Build(const Json& component) {
        // The component is the only entry in the array, which is why the error paths below start
        // with /components/0.
        Json j = {{"name", "Thing"}, {"components", Json::array({component})}};
        return loader.BuildPrefab(templates, j, "thing.json");
    }
    Scene templates{"Templates", false};
    Scene live{"Live", true};
    PrefabLoader loader{"."};
};

TEST_F(MeshFilterTest, LoadsShapesFromPrefabJson) {
    GameObject* ball = Build({{"type", "MeshFilter"}, {"shape", "sphere"}, {"radius", 0.25}});
    auto* f = ball->GetComponent<MeshFilter>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->mesh(), nullptr);
    EXPECT_NEAR(f->mesh()->bounds().max.y, 0.25f, 1e-5f);

    GameObject* cup = Build({{"type", "MeshFilter"},
                             {"shape", "lathe"},
                             {"profile", {{0.3, 0}, {0.4, 0.8}}},
                             {"wallThickness", 0.04}});
    const Mesh* m = cup->GetComponent<MeshFilter>()->mesh();
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->bounds().max.y, 0.8f, 1e-5f);
    EXPECT_EQ(OpenEdges(*m), 0);

    Json dump = DumpComponent(*cup->GetComponent<MeshFilter>());
    EXPECT_EQ(dump["shape"], "lathe");
    EXPECT_EQ(dump["profile"].size(), 2u);
}

TEST_F(MeshFilterTest, EqualDescriptionsShareOneMesh) {
    GameObject* a = Build({{"type", "MeshFilter"}, {"shape", "box"}, {"size", {1, 2, 3}}});
    GameObject* b = live.Instantiate(a);
    auto* fa = a->GetComponent<MeshFilter>();
    auto* fb = b->GetComponent<MeshFilter>();
    EXPECT_EQ(fa->sharedMesh(), fb->sharedMesh());
    // Changing the copy must give it another mesh and not alter the one it shared; the original
    // filter still uses that.
    fb->SetSize({2, 2, 2});
    EXPECT_NE(fa->sharedMesh(), fb->sharedMesh());
    EXPECT_NEAR(fb->mesh()->bounds().max.x, 1.0f, 1e-6f);
}

TEST_F(MeshFilterTest, CustomMeshIsSharedWithCopies) {
    GameObject* g = templates.CreateGameObject("Custom");
    auto* f = g->AddComponent<MeshFilter>();
    auto mesh = std::make_shared<const Mesh>(Mesh::Cone());
    f->SetMesh(mesh);
    EXPECT_EQ(f->shape(), MeshShape::Custom);
    f->SetRadius(3);  // the description no longer drives a custom mesh
    // Compares pointers, so a rebuilt mesh with equal contents would fail.
    EXPECT_EQ(f->sharedMesh(), mesh);
    GameObject* copy = live.Instantiate(g);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), mesh);
}

TEST_F(MeshFilterTest, BadDescriptionsNameTheirPlace) {
    struct Bad {
        Json component;
        const char* where;
    };
    // The path goes as deep as the fault: a profile with too few points is reported as a whole, a
    // negative radius by its index. The custom shape is refused here although code can set it
    // through SetMesh.
    const Bad cases[] = {
        {{{"type", "MeshFilter"}, {"shape", "donut"}}, "/components/0/shape"},
        {{{"type", "MeshFilter"}, {"shape", "custom"}}, "/components/0/shape"},
        {{{"type", "MeshFilter"}, {"shape", "lathe"}, {"profile", {{0.3, 0}}}}, "/components/0/profile"},
        {{{"type", "MeshFilter"}, {"shape", "lathe"}, {"profile", {{0.3, 0}, {-0.1, 1}}}}, "/components/0/profile/1"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.component.dump());
        try {
            Build(c.component);
            // Without this, a description that loads without an error would pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("thing.json: ") + c.where), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(MeshFilterTest, NoneHasNoMesh) {
    // No shape is given, so this also fixes the default: a filter without a mesh.
    GameObject* g = Build({{"type", "MeshFilter"}});
    EXPECT_EQ(g->GetComponent<MeshFilter>()->sharedMesh(), nullptr);
}
