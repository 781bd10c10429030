/*
 * Checks how collider settings and transforms become the shapes and bodies that the physics world
 * simulates, from compounds, scale and meshes to layers, templates and a replaced scene. Results
 * are read in two ways: a ray cast downwards measures the top of a shape, and stepping the world
 * shows where a body falls or comes to rest. Several ray checks follow a change with no step in
 * between, so a query has to see the new shape or pose at once. Resting heights need enough steps
 * for the ball to settle, at 0.02 s each.
 */
#include <functional>

#include "PhysicsTestUtil.h"
#include "engine/core/MeshFilter.h"

using namespace physicstest;

namespace {

// Casts straight down from y 10 and returns the height of the first surface hit, so shapes under
// test must stay below 10. Only x and z of the argument count. A miss gives -1000, far from any
// expected height, so the comparison fails plainly.
float TopAt(const Vector3& xz) {
    auto hit = Physics::Raycast({xz.x, 10, xz.z}, {0, -1, 0});
    return hit ? hit->point.y : -1000.0f;
}

TEST_F(PhysicsTest, CompoundFromChildCollidersFallsAsOneBody) {
    GameObject* floor = Floor();
    floor->AddComponent<Listener>();
    GameObject* body = scene().CreateGameObject("body");
    body->transform()->SetPosition({0, 1, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    // Positions are world ones, so both balls sit level with the body and all three come to rest
    // at 0.2, the radius. Ball also adds a Rigidbody, which has to be removed below before the two
    // can act as parts of one body.
    GameObject* left = Ball("left", {-0.5f, 1, 0}, 0.2f, body);
    GameObject* right = Ball("right", {0.5f, 1, 0}, 0.2f, body);
    // Child colliders belong to the body above them unless they have a Rigidbody of their own.
    scene().DestroyImmediate(left->GetComponent<Rigidbody>());
    scene().DestroyImmediate(right->GetComponent<Rigidbody>());
    Step(150);

    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_NEAR(body->transform()->position().y, 0.2f, 0.01f);
    EXPECT_NEAR(left->transform()->position().y, 0.2f, 0.01f);
    EXPECT_NEAR(right->transform()->position().y, 0.2f, 0.01f);
    EXPECT_LT(Quaternion::Angle(body->transform()->rotation(), Quaternion::Identity()), 1.0f);
    // Each child collider is its own pair, named as the collider that was hit.
    EXPECT_EQ(Log(), (std::vector<std::string>{"floor:CollisionEnter:left", "floor:CollisionEnter:right"}));
    auto* l = floor->GetComponent<Listener>();
    // The log names the child that was hit, but the collision's rigidbody and gameObject are those
    // of the body above it.
    EXPECT_EQ(l->lastEnter.rigidbody, rb);
    EXPECT_EQ(l->lastEnter.gameObject, body);
    EXPECT_EQ(world().simulatedObjectCount(), 2u);  // the floor and one body
}

TEST_F(PhysicsTest, ColliderCentreOffsetsTheBody) {
    Floor();
    GameObject* g = scene().CreateGameObject("offset");
    g->transform()->SetPosition({0, 2, 0});
    auto* sphere = g->AddComponent<SphereCollider>();
    sphere->SetRadius(0.2f);
    sphere->SetCenter({0, 0.5f, 0});
    // Keeps the sphere from rolling, which would swing the object around the sphere's centre and
    // change its height.
    g->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Step(150);
    // The sphere's centre rests at 0.2; the object sits half a unit below it.
    EXPECT_NEAR(g->transform()->position().y, -0.3f, 0.01f);
}

TEST_F(PhysicsTest, AddingARigidbodyAboveStaticCollidersMakesThemMove) {
    GameObject* parent = scene().CreateGameObject("parent");
    parent->transform()->SetPosition({0, 3, 0});
    // With no Rigidbody above it yet, the box is static: it stays put for ten steps with its top
    // at 3 + 0.25.
    Box("part", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, parent);
    Step(10);
    EXPECT_NEAR(TopAt({0, 0, 0}), 3.25f, 1e-4f);
    parent->AddComponent<Rigidbody>();
    // 20 steps are 0.4 s, a fall of about 0.8 m, so the parent drops to about 2.2 and the top of
    // the box to about 2.45.
    Step(20);
    EXPECT_LT(parent->transform()->position().y, 2.5f);
    EXPECT_LT(TopAt({0, 0, 0}), 2.75f);
}

struct ScaleCase {
    const char* name;
    std::function<void(PhysicsTest&)> build;
    // Expected height of the surface above x 0, z 0.
    float top;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class Scale : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scale, ShapesFollowTheLossyScale) {
    // The ray follows directly; a case that needs the shape to be in the world beforehand steps
    // inside its build function.
    GetParam().build(*this);
    EXPECT_NEAR(TopAt({0, 0, 0}), GetParam().top, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Colliders, Scale,
    ::testing::Values(
        ScaleCase{"SphereTakesItsLargestAxis",
                  [](PhysicsTest& t) {
                      GameObject* g = t.scene().CreateGameObject("s");
                      // A sphere cannot be stretched, so the largest factor applies in every
                      // direction: 0.5 * 2 gives a top of 1, although y is not scaled.
                      g->transform()->SetLocalScale({2, 1, 1});
                      g->AddComponent<SphereCollider>()->SetRadius(0.5f);
                  },
                  1.0f},
        ScaleCase{"BoxUnderScaledParent",
                  [](PhysicsTest& t) {
                      GameObject* p = t.scene().CreateGameObject("p");
                      // The box takes its parent's scale: half a height of 1 times 3 is 1.5.
                      p->transform()->SetLocalScale({1, 3, 1});
                      t.Box("b", {0, 0, 0}, {1, 1, 1}, p);
                  },
                  1.5f},
        ScaleCase{"CapsuleScaledEvenly",
                  [](PhysicsTest& t) {
                      GameObject* g = t.scene().CreateGameObject("c");
                      g->transform()->SetLocalScale({2, 2, 2});
                      auto* c = g->AddComponent<CapsuleCollider>();
                      c->SetRadius(0.25f);
                      // The height includes the round ends: 1.5 * 2 is 3 in all, so the top is at
                      // 1.5.
                      c->SetHeight(1.5f);
                  },
                  1.5f},
        ScaleCase{"CentreIsScaledToo",
                  [](PhysicsTest& t) {
                      GameObject* g = t.scene().CreateGameObject("s");
                      g->transform()->SetLocalScale({2, 2, 2});
                      auto* s = g->AddComponent<SphereCollider>();
                      s->SetRadius(0.5f);
                      // The centre moves up to 1 * 2 and the radius grows to 0.5 * 2, which puts
                      // the top at 3.
                      s->SetCenter({0, 1, 0});
                  },
                  3.0f},
        ScaleCase{"ScaleChangedAfterCreation", [](PhysicsTest& t) {
                      GameObject* g = t.Box("b", {0, 0, 0}, {1, 1, 1});
                      // Puts the box into the world at its old size first, so the later scale has
                      // to update an existing shape: half a height of 1 times 4 is 2.
                      t.Step(1);
                      g->transform()->SetLocalScale({1, 4, 1});
                  },
                  2.0f}));

TEST_F(PhysicsTest, MovedStaticCollidersAreResynced) {
    GameObject* shelf = Box("shelf", {0, 1, 0}, {1, 0.2f, 1});
    // The shelf's top is at 1.1, so with a radius of 0.1 the ball starts exactly at rest on it.
    GameObject* ball = Ball("ball", {0, 1.2f, 0});
    Step(200);
    // The rest of the test depends on this: an awake ball would fall anyway and would not show
    // that moving the shelf wakes it.
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
    shelf->transform()->SetPosition({5, 1, 0});
    // No step has run since the move, so the query itself has to see the new position.
    EXPECT_NEAR(TopAt({5, 0, 0}), 1.1f, 1e-4f);
    Step(30);
    // The sleeping ball noticed its support was gone.
    EXPECT_LT(ball->transform()->position().y, 0.5f);
}

TEST_F(PhysicsTest, ChangingShapeAndTriggerFlagAtRunTime) {
    GameObject* floor = Floor();
    GameObject* s = scene().CreateGameObject("s");
    s->transform()->SetPosition({3, 0, 0});
    auto* sphere = s->AddComponent<SphereCollider>();
    Step(1);
    // No radius was set, so this reads the default of 0.5.
    EXPECT_NEAR(TopAt({3, 0, 0}), 0.5f, 1e-4f);
    sphere->SetRadius(1.5f);
    EXPECT_NEAR(TopAt({3, 0, 0}), 1.5f, 1e-4f);

    GameObject* ball = Ball("ball", {0, 0.5f, 0});
    Step(50);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
    // A trigger holds nothing up, so the resting ball has to start falling through the floor.
    floor->GetComponent<Collider>()->SetIsTrigger(true);
    Step(50);
    EXPECT_LT(ball->transform()->position().y, -1.0f);
}

struct MeshCase {
    const char* name;
    bool convex;
    bool ownMesh;  // set on the collider instead of read from the MeshFilter
    bool ballInside;
};

void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class MeshColliders : public PhysicsTest, public ::testing::WithParamInterface<MeshCase> {};

// A cup 0.6 high, 0.3 to 0.4 wide, walls 3 cm; a ball dropped over its middle.
TEST_P(MeshColliders, CupHoldsOrDeflectsTheBall) {
    const MeshCase& c = GetParam();
    GameObject* cup = scene().CreateGameObject("cup");
    // Each profile point is a radius and a height: 0.3 at the base, 0.4 at the rim 0.6 up.
    std::vector<Vector2> profile{{0.3f, 0}, {0.4f, 0.6f}};
    LatheOptions options;
    options.wallThickness = 0.03f;
    if (c.ownMesh) {
        cup->AddComponent<MeshCollider>()->SetMesh(std::make_shared<Mesh>(Mesh::Lathe(profile, options)));
    } else {
        auto* filter = cup->AddComponent<MeshFilter>();
        // The same profile and thickness as the other branch, so both ways of supplying the mesh
        // must hold the ball alike.
        filter->SetShape(MeshShape::Lathe);
        filter->SetProfile(profile);
        filter->SetWallThickness(0.03f);
        cup->AddComponent<MeshCollider>();
    }
    cup->GetComponent<MeshCollider>()->SetConvex(c.convex);
    GameObject* ball = Ball("ball", {0, 1.5f, 0});
    // The ball reaches the cup's bottom at about 5 m/s, which is 0.1 m per step and more than
    // three times the 3 cm wall. Checking only at the end of each step could let it pass through.
    ball->GetComponent<Rigidbody>()->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    Step(200);
    Vector3 p = ball->transform()->position();
    if (c.ballInside) {
        // The ball lies on the inside of the bottom: wall thickness plus its own radius, 0.13.
        EXPECT_NEAR(p.y, 0.03f + 0.1f, 0.01f);
        EXPECT_LT(std::sqrt(p.x * p.x + p.z * p.z), 0.3f);
    } else {
        // A convex hull closes the mouth of the cup, so the ball ends above the rim instead of
        // inside.
        EXPECT_GT(p.y, 0.6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Colliders, MeshColliders,
                         ::testing::Values(MeshCase{"TrianglesFromMeshFilter", false, false, true},
                                           MeshCase{"TrianglesFromOwnMesh", false, true, true},
                                           MeshCase{"ConvexHullIsSolid", true, false, false}));

TEST_F(PhysicsTest, MeshColliderFollowsItsMeshFilter) {
    GameObject* g = scene().CreateGameObject("m");
    auto* filter = g->AddComponent<MeshFilter>();
    filter->SetShape(MeshShape::Box);
    // No mesh is set on the collider, so it takes the one from the MeshFilter and has to rebuild
    // when the filter's size changes.
    g->AddComponent<MeshCollider>();
    EXPECT_NEAR(TopAt({0, 0, 0}), 0.5f, 1e-4f);
    filter->SetSize({1, 3, 1});
    EXPECT_NEAR(TopAt({0, 0, 0}), 1.5f, 1e-4f);
}

struct LayerCase {
    const char* name;
    int ballLayer, floorLayer;
    int ignoreA, ignoreB;  // -1: ignore nothing
    // Also the expected answer of GetIgnoreLayerCollision for the two layers.
    bool fallsThrough;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class Layers : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(Layers, CollisionMatrix) {
    const LayerCase& c = GetParam();
    if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB);
    GameObject* floor = Floor();
    floor->SetLayer(c.floorLayer);
    GameObject* zone = TriggerBox("zone", {0, 2, 0}, {1, 1, 1});
    // The zone shares the floor's layer, so one ignored pair has to silence the trigger as well as
    // the floor contact. It spans y 1.5 to 2.5, below the ball's start, so a ball that does
    // collide enters and leaves it on the way down.
    zone->SetLayer(c.floorLayer);
    zone->AddComponent<Listener>();
    GameObject* ball = Ball("ball", {0, 3, 0});
    ball->SetLayer(c.ballLayer);
    Step(100);
    if (c.fallsThrough) {
        EXPECT_LT(ball->transform()->position().y, -1.0f);
        EXPECT_TRUE(Log().empty());
    } else {
        EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
        EXPECT_EQ(Log(), (std::vector<std::string>{"zone:TriggerEnter:ball", "zone:TriggerExit:ball"}));
    }
    // Asked as ball then floor, while the Ignored case set the pair as 9 and 8: the order of the
    // two layers must not matter.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.ballLayer, c.floorLayer), c.fallsThrough);
}

INSTANTIATE_TEST_SUITE_P(Colliders, Layers,
                         ::testing::Values(LayerCase{"Default", 0, 0, -1, -1, false},
                                           LayerCase{"Ignored", 8, 9, 9, 8, true},
                                           LayerCase{"OtherPairIgnored", 8, 9, 8, 10, false},
                                           LayerCase{"LayerIgnoresItself", 8, 8, 8, 8, true}));

TEST_F(PhysicsTest, LayerChangedAtRunTimeTakesEffect) {
    Floor();
    GameObject* ball = Ball("ball", {0, 0.1f, 0});
    Step(20);
    // The ball is still on layer 0, so this rule does not concern it until SetLayer moves it to 8
    // below.
    Physics::IgnoreLayerCollision(0, 8);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
    ball->SetLayer(8);
    Step(30);
    EXPECT_LT(ball->transform()->position().y, -0.5f);
}

TEST_F(PhysicsTest, InstantiatedCopiesSimulateAndTemplatesDoNot) {
    GameObject* prefab = engine_->templates().CreateGameObject("ballPrefab");
    auto* sphere = prefab->AddComponent<SphereCollider>();
    sphere->SetRadius(0.25f);
    sphere->SetBounciness(0.3f);
    auto* rb = prefab->AddComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezePositionZ);
    Floor();
    GameObject* a = scene().Instantiate(prefab);
    a->transform()->SetPosition({-1, 2, 0});
    GameObject* b = scene().Instantiate(prefab);
    b->transform()->SetPosition({1, 3, 0});
    EXPECT_EQ(world().simulatedObjectCount(), 0u);  // joined, not yet placed
    Step(200);
    // The floor and the two copies; the template is not counted.
    EXPECT_EQ(world().simulatedObjectCount(), 3u);
    EXPECT_NEAR(a->transform()->position().y, 0.25f, 0.01f);
    EXPECT_NEAR(b->transform()->position().y, 0.25f, 0.01f);
    EXPECT_EQ(b->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezePositionZ);
    // A simulated template would have fallen, so being still at the origin shows that it never
    // joined the world.
    EXPECT_EQ(prefab->transform()->position(), Vector3::Zero());
}

TEST_F(PhysicsTest, BodiesJoinAWorldMadeAfterThem) {
    // Objects made before the physics system (a scene loaded first, say).
    engine_ = std::make_unique<Engine>(true);
    Floor();
    GameObject* ball = Ball("ball", {0, 1, 0});
    // Added after the floor and the ball, so the system has to pick up bodies that already exist.
    // The engine owns it, and physics_ is set to the one in the new engine.
    physics_ = engine_->AddSystem(std::make_unique<PhysicsSystem>());
    Step(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
}

TEST_F(PhysicsTest, ANewSceneGetsAFreshWorldWithTheSameSettings) {
    Physics::SetGravity({0, -2, 0});
    Physics::IgnoreLayerCollision(3, 4);
    Ball("old", {0, 1, 0});
    Step(5);
    engine_->SetScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(world().scene(), &scene());
    // The old scene's ball is not carried over, unlike gravity and the layer rules, which are set
    // before the change and read back after it.
    EXPECT_EQ(world().simulatedObjectCount(), 0u);
    EXPECT_EQ(Physics::gravity(), Vector3(0, -2, 0));
    // The layers are given in the reverse order of the call that set them.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
    GameObject* ball = Ball("new", {0, 1, 0});
    Step(50);
    // One second at 2 m/s²: about a metre down.
    EXPECT_NEAR(ball->transform()->position().y, 0.0f, 0.05f);
}

}  // namespace
