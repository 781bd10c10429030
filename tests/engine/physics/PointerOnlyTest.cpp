// Pointer-only colliders (press areas): the pointer's ray sees them, nothing
// else does, and the simulation runs as if they were not there.
#include <cstring>

#include "PhysicsTestUtil.h"
#include "engine/physics/PointerHandler.h"

using namespace physicstest;

namespace {

class PressLog : public Component, public PointerHandler {
    CUPDROP_COMPONENT(PressLog)
public:
    void OnPointerPress(const PhysicsPointerEvent& e) override {
        Log().push_back(gameObject()->name() + ":press");
        // This is the collider that was hit, which need not be on this object: a body's handler is
        // also told of presses on its children's colliders.
        pressed = e.pressHit.collider;
    }
    void OnPointerRelease(const PhysicsPointerEvent&) override { Log().push_back(gameObject()->name() + ":release"); }
    Collider* pressed = nullptr;
};

class PointerOnly : public PhysicsTest {
public:
    // A unit press area at z = 2 on its own object.
    GameObject* PressArea(const std::string& name, const Vector3& at, const Vector3& size, GameObject* parent = nullptr) {
        // The box starts as an ordinary collider and is then switched over, so each test built on
        // this also goes through the change from solid to pointer-only.
        GameObject* g = Box(name, at, size, parent);
        g->GetComponent<BoxCollider>()->SetPointerOnly(true);
        return g;
    }
    // The release is part of the helper so that the pointer is left idle and the next call starts
    // a new press instead of a drag.
    void Press(const Vector3& origin, const Vector3& direction = {0, 0, 1}) {
        physics_->pointer().Process(true, origin, direction);
        physics_->pointer().Process(false, origin, direction);
    }
};

TEST_F(PointerOnly, OnlyThePointersRaySeesIt) {
    GameObject* area = PressArea("area", {0, 0, 2}, {1, 1, 1});
    // Triggers and all layers are let in on purpose, so a miss can only come from the area being
    // pointer-only and not from a filter.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers,
                                  QueryTriggerInteraction::Collide));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 2}, 1.0f).empty());
    // The area is counted apart from the simulated objects, and it is already counted here
    // although no step has run.
    EXPECT_EQ(world().simulatedObjectCount(), 0u);
    EXPECT_EQ(world().pointerOnlyObjectCount(), 1u);

    auto hit = Physics::PointerRaycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), area);
    // The front face is at 2 - 0.5 = 1.5, so the next query, limited to 1.4, stops just short of
    // it.
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
    EXPECT_FALSE(Physics::PointerRaycast({0, 0, 0}, {0, 0, 1}, 1.4f)) << "the distance limit holds";
    // The new layer must count at once, since no step runs before the next query.
    area->SetLayer(Physics::kIgnoreRaycastLayer);
    EXPECT_FALSE(Physics::PointerRaycast({0, 0, 0}, {0, 0, 1})) << "the layer mask holds";
}

struct NearestCase {
    const char* name;
    float solidZ;  // front face at solidZ - 0.5
    float areaZ;
    const char* expected;
};

void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

class PointerNearest : public PointerOnly, public ::testing::WithParamInterface<NearestCase> {};

// The ray starts at z = -5, so a box centred at z is hit at a distance of z - 0.5 + 5. With the
// area at 1 and the solid at 3 that gives 5.5 against 7.5, and the area wins.
TEST_P(PointerNearest, TheNearestOfBothWorldsWins) {
    const NearestCase& c = GetParam();
    Box("solid", {0, 0, c.solidZ}, {1, 1, 1});
    PressArea("area", {0, 0, c.areaZ}, {1, 1, 1});
    auto hit = Physics::PointerRaycast({0, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), c.expected);
}

// The last two rows pin the tolerance from both sides. A solid 0.0002 behind the area still counts
// as level and wins the tie, while one 0.01 behind loses to the area. A change to the tolerance
// has to stay between these two.
INSTANTIATE_TEST_SUITE_P(PointerOnly, PointerNearest,
                         ::testing::Values(NearestCase{"AreaInFront", 3, 1, "area"},
                                           NearestCase{"SolidInFront", 1, 3, "solid"},
                                           NearestCase{"TieGoesToTheSolid", 2, 2, "solid"},
                                           NearestCase{"RoundingIsATie", 2.0002f, 2, "solid"},
                                           NearestCase{"ACentimetreIsNot", 2.01f, 2, "area"}));

TEST_F(PointerOnly, ABallFallsThroughItUntouchedAndUnheard) {
    // Each run gets a new world, so the second cannot inherit anything from the first. The old
    // engine is reset explicitly because plain assignment would build the new one while the old
    // was still alive.
    auto run = [&](bool withArea) {
        engine_.reset();
        Log().clear();
        engine_ = std::make_unique<Engine>(true);
        physics_ = engine_->AddSystem(std::make_unique<PhysicsSystem>());
        Floor();
        GameObject* ball = Ball("ball", {0.05f, 2, 0}, 0.2f);
        ball->AddComponent<Listener>();
        // The area spans y from 0.5 to 1.5, right in the path of a ball dropped from 2, and
        // carries its own listener so that a callback on either side would show up.
        if (withArea) PressArea("area", {0, 1, 0}, {2, 1, 2})->AddComponent<Listener>();
        Step(120);
        return ball->transform()->position();
    };
    Vector3 without = run(false);
    Vector3 with = run(true);
    // Comparing bytes leaves no tolerance: even a last-digit difference, such as a changed solving
    // order could cause, fails the test.
    EXPECT_EQ(std::memcmp(&without, &with, sizeof with), 0) << "bit for bit the same fall";
    EXPECT_NEAR(with.y, 0.2f, 0.02f) << "it came to rest on the floor, below the area";
    // The log was cleared at the start of the second run, so this covers only the fall with the
    // area present.
    EXPECT_EQ(Log(), (std::vector<std::string>{"ball:CollisionEnter:floor"})) << "no callback from the area";
}

// On a kinematic body's child, as a container carries it: the press reaches
// the body's object, and the area follows the body as it turns and moves.
TEST_F(PointerOnly, FollowsItsTransformAndPressesItsBody) {
    GameObject* body = scene().CreateGameObject("body");
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* log = body->AddComponent<PressLog>();
    GameObject* area = PressArea("area", {1.5f, 0, 0}, {1, 1, 1}, body);
    area->AddComponent<PressLog>();

    Press({1.5f, 0, -5});
    // The object that was hit hears each event before the body that carries it, and both hear the
    // release as well as the press.
    EXPECT_EQ(Log(), (std::vector<std::string>{"area:press", "body:press", "area:release", "body:release"}));
    EXPECT_EQ(log->pressed, area->GetComponent<Collider>());
    EXPECT_EQ(Physics::PointerRaycast({1.5f, 0, -5}, {0, 0, 1})->rigidbody, body->GetComponent<Rigidbody>());

    // A quarter turn about z takes the area from (1.5, 0) to (0, 1.5), so the old ray must miss
    // and a ray at the new place must hit.
    body->transform()->Rotate(Vector3::Forward(), 90);
    Step();
    EXPECT_FALSE(Physics::PointerRaycast({1.5f, 0, -5}, {0, 0, 1})) << "turned away with its body";
    EXPECT_TRUE(Physics::PointerRaycast({0, 1.5f, -5}, {0, 0, 1}));
    // No step follows this move, so the query itself has to pick up the new transform and place
    // the area at (10, 1.5).
    body->transform()->SetPosition({10, 0, 0});
    EXPECT_TRUE(Physics::PointerRaycast({10, 1.5f, -5}, {0, 0, 1})) << "a query sees a move made since the step";
}

TEST_F(PointerOnly, SwitchingItChangesWhatTheSimulationAndTheRaysSee) {
    Floor();
    GameObject* shelf = Box("shelf", {0, 1, 0}, {2, 0.2f, 2});
    GameObject* ball = Ball("ball", {0, 2, 0}, 0.2f);
    Step(60);
    // The shelf's top is at 1 + 0.1 = 1.1, and the ball's radius of 0.2 puts its centre at 1.3.
    EXPECT_NEAR(ball->transform()->position().y, 1.3f, 0.02f) << "resting on the shelf";

    // Down beside the ball: the shelf's top is 3.9 away, the floor 5.
    const Vector3 above{0.8f, 5, 0};
    auto* shelfCollider = shelf->GetComponent<BoxCollider>();
    shelfCollider->SetPointerOnly(true);
    // A length of 4.5 reaches down to y = 0.5, far enough for the shelf but not for the floor, so
    // a miss shows that the shelf is gone for ordinary rays.
    EXPECT_FALSE(Physics::Raycast(above, {0, -1, 0}, 4.5f));
    ASSERT_TRUE(Physics::PointerRaycast(above, {0, -1, 0}, 4.5f));
    EXPECT_EQ(Physics::PointerRaycast(above, {0, -1, 0})->gameObject(), shelf);
    ASSERT_TRUE(Physics::PointerRaycast({0, 5, 0}, {0, -1, 0}));
    // Here the ray passes through the ball, whose top is at about 1.5. That is 3.5 away against
    // 3.9 for the shelf, so the simulated world supplies the nearer hit.
    EXPECT_EQ(Physics::PointerRaycast({0, 5, 0}, {0, -1, 0})->gameObject(), ball) << "the ball is nearer";
    Step(60);
    // The ball was already resting on the shelf, so the switch has to take away the support of a
    // body in contact and not just let new arrivals through.
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.02f) << "fell through to the floor";

    // Switching back must make the shelf solid for ordinary rays before another step, and must
    // take it off the pointer-only count.
    shelfCollider->SetPointerOnly(false);
    ASSERT_TRUE(Physics::Raycast(above, {0, -1, 0}));
    EXPECT_EQ(Physics::Raycast(above, {0, -1, 0})->gameObject(), shelf);
    EXPECT_EQ(world().pointerOnlyObjectCount(), 0u);
}

TEST_F(PointerOnly, GoesWithItsComponentAndItsWorld) {
    GameObject* area = PressArea("area", {0, 0, 2}, {1, 1, 1});
    PressArea("other", {3, 0, 2}, {1, 1, 1});
    area->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::PointerRaycast({0, 0, 0}, {0, 0, 1}));
    // Only the disabled area leaves the count. The other one, at x = 3, stays, and is too far
    // aside for the rays at x = 0 to meet it.
    EXPECT_EQ(world().pointerOnlyObjectCount(), 1u);
    area->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::PointerRaycast({0, 0, 0}, {0, 0, 1}));
    // The area is enabled again by now, so this covers removal by destruction, separately from the
    // removal by disabling above.
    scene().DestroyImmediate(area);
    EXPECT_FALSE(Physics::PointerRaycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::PointerRaycast({3, 0, 0}, {0, 0, 1}));
    // The world goes with one still in it (checked by the sanitizer build).
}

}  // namespace
