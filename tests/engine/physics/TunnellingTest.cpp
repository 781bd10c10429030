/*
 * Fires a ball at thin walls, fast enough to jump clean over them between two steps, and checks
 * that continuous collision detection stops it. Each case supplies a function that builds its wall
 * in the fixture's scene, plus the ball's radius and velocity. One test body runs the wall builder
 * first, then launches the ball and checks it after every step.
 */
#include <functional>

#include "PhysicsTestUtil.h"

using namespace physicstest;

namespace {

struct WallCase {
    const char* name;
    // Builds a wall whose near face is at x = 1 and returns nothing.
    std::function<void(PhysicsTest&)> build;
    float radius;
    Vector3 velocity;
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class Tunnelling : public PhysicsTest, public ::testing::WithParamInterface<WallCase> {};

// A ball moving 0.6 m per step at a wall 2 cm thick: continuous detection
// keeps it on its side.
TEST_P(Tunnelling, FastSmallBallStaysOnItsSide) {
    // The 0.6 m step comes from 30 m/s over 0.02 s; 0.6 m is 30 times the wall's thickness, so
    // testing only the end positions could miss the wall.
    const WallCase& c = GetParam();
    c.build(*this);
    GameObject* ball = Ball("ball", {0, 1, 0}, c.radius);
    auto* rb = ball->GetComponent<Rigidbody>();
    // Without gravity the ball keeps its height of 1 and meets the wall at mid height.
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->SetVelocity(c.velocity);
    // Checking after each step stops at the first crossing and names it. Unobstructed, 30 steps
    // would carry the ball 18 m.
    for (int i = 0; i < 30; ++i) {
        Step(1);
        ASSERT_LT(ball->transform()->position().x, 1.0f) << "through the wall at step " << i;
    }
    // Without this lower bound, a ball that never moved would pass too.
    EXPECT_GT(ball->transform()->position().x, 0.5f);  // it did get there
}

// The centre at 1.01 minus half the 0.02 thickness puts the near face at x = 1.
GameObject* ThinBox(PhysicsTest& t) { return t.Box("wall", {1.01f, 1, 0}, {0.02f, 2, 2}); }

INSTANTIATE_TEST_SUITE_P(
    Physics, Tunnelling,
    ::testing::Values(
        WallCase{"StaticBox", [](PhysicsTest& t) { ThinBox(t); }, 0.1f, {30, 0, 0}},
        WallCase{"StaticBoxSmallerBall", [](PhysicsTest& t) { ThinBox(t); }, 0.05f, {30, 0, 0}},
        WallCase{"StaticBoxAtAnAngle", [](PhysicsTest& t) { ThinBox(t); }, 0.1f, {28, 0, 10}},
        WallCase{"KinematicBox",
                 [](PhysicsTest& t) { ThinBox(t)->AddComponent<Rigidbody>()->SetIsKinematic(true); },
                 0.1f,
                 {30, 0, 0}},
        WallCase{"TriangleMeshWall",
                 [](PhysicsTest& t) {
                     GameObject* g = t.scene().CreateGameObject("wall");
                     g->transform()->SetPosition({1.01f, 1, 0});
                     g->AddComponent<MeshCollider>()->SetMesh(std::make_shared<Mesh>(Mesh::Box({0.02f, 2, 2})));
                 },
                 0.1f,
                 {30, 0, 0}},
        // The wall of a cup, 2 cm thick, struck from outside at mid height.
        WallCase{"CupRim",
                 [](PhysicsTest& t) {
                     GameObject* g = t.scene().CreateGameObject("cup");
                     g->transform()->SetPosition({1.5f, 0.5f, 0});
                     LatheOptions o;
                     o.wallThickness = 0.02f;
                     auto mesh = std::make_shared<Mesh>(Mesh::Lathe({{0.5f, 0}, {0.5f, 1}}, o));
                     g->AddComponent<MeshCollider>()->SetMesh(mesh);
                 },
                 0.1f,
                 {30, 0, 0}}));

}  // namespace
