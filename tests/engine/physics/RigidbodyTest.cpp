#include <cmath>
#include <functional>

#include "PhysicsTestUtil.h"

using namespace physicstest;

namespace {

// A paddle on a pivot, turned about the vertical by its transform, sweeps a
// ball resting in its path: the ball is pushed along, never passed through.
TEST_F(PhysicsTest, KinematicPaddleTurnedByTransformPushesBall) {
    Floor();
    GameObject* pivot = scene().CreateGameObject("pivot");
    pivot->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Box("paddle", {0.6f, 0.15f, 0}, {1.0f, 0.3f, 0.1f}, pivot);
    GameObject* ball = Ball("ball", {0.6f, 0.1f, 0.3f});
    Step(10);
    Vector3 start = ball->transform()->position();

    // Turning by a negative angle about y swings the paddle towards +z.
    for (int i = 0; i < 30; ++i) {
        pivot->transform()->Rotate(Vector3::Up(), -2.0f);
        Step(1);
    }
    Vector3 local = pivot->transform()->InverseTransformPoint(ball->transform()->position());
    // Still on the front side of the paddle (half thickness 0.05 + radius 0.1).
    EXPECT_GT(local.z, 0.14f);
    EXPECT_GT(Vector3::Distance(ball->transform()->position(), start), 0.3f);
    EXPECT_GT(ball->transform()->position().y, 0.05f);
}

TEST_F(PhysicsTest, KinematicPlatformTiltedUnderBallLetsItRollDownhill) {
    GameObject* platform = Box("platform", {0, -0.1f, 0}, {4, 0.2f, 1});
    platform->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* ball = Ball("ball", {0, 0.1f, 0});
    ball->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezePositionZ);
    Step(200);
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());

    // A positive turn about z lowers the +x end: the sleeping ball must wake and roll that way.
    for (int i = 0; i < 10; ++i) {
        platform->transform()->Rotate(Vector3::Forward(), -1.0f);
        Step(1);
    }
    Step(50);
    EXPECT_GT(ball->transform()->position().x, 0.1f);
    Vector3 local = platform->transform()->InverseTransformPoint(ball->transform()->position());
    EXPECT_GT(local.y, 0.1f + 0.1f - 0.02f);  // on top of the platform, not in it
}

// A lift raised by its transform carries a ball up; once it stops it stops
// pushing, and what rests on it can fall asleep.
TEST_F(PhysicsTest, KinematicLiftCarriesItsLoadAndLetsItSleepWhenStopped) {
    GameObject* lift = Box("lift", {0, -0.1f, 0}, {1, 0.2f, 1});
    lift->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* ball = Ball("ball", {0, 0.1f, 0});
    Step(20);
    for (int i = 0; i < 50; ++i) {
        lift->transform()->SetPosition({0, -0.1f + 0.01f * static_cast<float>(i + 1), 0});
        Step(1);
    }
    EXPECT_NEAR(ball->transform()->position().y, 0.6f, 0.02f);
    Step(300);
    EXPECT_NEAR(ball->transform()->position().y, 0.6f, 0.01f);
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
}

struct ConstraintCase {
    const char* name;
    RigidbodyConstraints constraints;
    bool zMoves;
    bool turns;
};

void PrintTo(const ConstraintCase& c, std::ostream* os) { *os << c.name; }

class Constraints : public PhysicsTest, public ::testing::WithParamInterface<ConstraintCase> {};

// A slope falling towards -x and -z, steeper than friction can hold.
TEST_P(Constraints, LockAxes) {
    const ConstraintCase& c = GetParam();
    GameObject* slope = Box("slope", {0, -0.5f, 0}, {6, 1, 6});
    slope->transform()->SetRotation(Quaternion::Euler(-25, 0, 35));
    GameObject* ball = Ball("ball", {0, 0.3f, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetConstraints(c.constraints);
    Vector3 p0 = ball->transform()->position();
    Step(60);
    Vector3 d = ball->transform()->position() - p0;
    EXPECT_LT(d.x, -0.3f);
    if (c.zMoves)
        EXPECT_LT(d.z, -0.1f);
    else
        EXPECT_EQ(d.z, 0.0f);  // exactly: locked axes do not drift
    float spin = rb->angularVelocity().Length();
    if (c.turns)
        EXPECT_GT(spin, 1.0f);
    else
        EXPECT_EQ(spin, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Rigidbody, Constraints,
    ::testing::Values(ConstraintCase{"Free", RigidbodyConstraints::None, true, true},
                      // Kept in its plane, as balls are in a level, but rolling in it.
                      ConstraintCase{"FreezePositionZ", RigidbodyConstraints::FreezePositionZ, false, true},
                      // Cannot roll, but still slides down.
                      ConstraintCase{"FreezeRotation", RigidbodyConstraints::FreezeRotation, true, false}));

struct ForceCase {
    ForceMode mode;
    float expectedVelocityX;  // after one step, mass 2, force (1, 0, 0)
};

void PrintTo(const ForceCase& c, std::ostream* os) { *os << static_cast<int>(c.mode); }

class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ChangeVelocityByMode) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(2);
    Step(1);
    rb->AddForce({1, 0, 0}, GetParam().mode);
    Step(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedVelocityX, 1e-5f);
    // Forces do not carry over to the next step.
    Step(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedVelocityX, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, Forces,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.5f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 0.02f},
                                           ForceCase{ForceMode::Impulse, 0.5f},
                                           ForceCase{ForceMode::VelocityChange, 1.0f}));

TEST_F(PhysicsTest, VelocitySetBeforeTheFirstStepIsKept) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({2, 0, 0});
    Step(50);
    EXPECT_NEAR(ball->transform()->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(ball->transform()->position().y, 5.0f, 1e-6f);
}

TEST_F(PhysicsTest, DragSlowsBodies) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(1);
    rb->SetVelocity({1, 0, 0});
    Step(50);
    // v / (1 + drag dt) per step, for one second.
    EXPECT_NEAR(rb->velocity().x, std::pow(1.0f / 1.02f, 50.0f), 0.01f);
}

TEST_F(PhysicsTest, SleepHoldsABodyUntilWoken) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Step(10);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity(), Vector3::Zero());
    float y = ball->transform()->position().y;
    Step(20);
    EXPECT_EQ(ball->transform()->position().y, y);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Step(20);
    EXPECT_LT(ball->transform()->position().y, y - 0.5f);
}

TEST_F(PhysicsTest, RestingBodiesFallAsleepAndAForceWakesThem) {
    Floor();
    GameObject* ball = Ball("ball", {0, 0.1f, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Step(200);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 0, 30});
    EXPECT_FALSE(rb->IsSleeping());
    Step(10);
    EXPECT_GT(ball->transform()->position().z, 0.01f);
}

// How a teleport zone sends a ball: sleep, move, wake.
class Teleporter : public Component, public PhysicsCallbacks {
    CUPDROP_COMPONENT(Teleporter)
public:
    Vector3 target;
    void OnTriggerEnter(Collider* other) override {
        if (!other->gameObject()->CompareTag("Ball")) return;
        Rigidbody* rb = other->attachedRigidbody();
        rb->Sleep();
        other->transform()->SetPosition(target);
        other->transform()->SetRotation(Quaternion::Identity());
        rb->WakeUp();
    }
};

TEST_F(PhysicsTest, TeleportInATriggerCallbackMovesTheBodyAndDropsItsSpeed) {
    GameObject* zone = TriggerBox("zone", {0, 0, 0}, {2, 0.5f, 2});
    zone->AddComponent<Teleporter>()->target = {5, 3, 0};
    GameObject* ball = Ball("ball", {0, 2, 0});
    ball->SetTag("Ball");
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetAngularVelocity({0, 0, 5});
    bool arrived = false;
    for (int i = 0; i < 60 && !arrived; ++i) {
        Step(1);
        arrived = ball->transform()->position().x > 4;
    }
    ASSERT_TRUE(arrived);
    // It starts from rest at the target: one step of gravity at most.
    EXPECT_NEAR(ball->transform()->position().y, 3.0f, 0.01f);
    EXPECT_GT(rb->velocity().y, -0.25f);
    EXPECT_EQ(ball->transform()->rotation(), Quaternion::Identity());
    Step(30);
    EXPECT_LT(ball->transform()->position().y, 2.5f);
}

TEST_F(PhysicsTest, SwitchingKinematicStopsAndReleasesTheBody) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    Step(10);
    rb->SetIsKinematic(true);
    Step(1);
    float y = ball->transform()->position().y;
    Step(20);
    EXPECT_EQ(ball->transform()->position().y, y);
    rb->SetIsKinematic(false);
    Step(20);
    EXPECT_LT(ball->transform()->position().y, y - 0.1f);
}

TEST_F(PhysicsTest, GravityIsSettable) {
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Physics::SetGravity({0, -1, 0});
    GameObject* ball = Ball("ball", {0, 5, 0});
    Step(50);
    // s = g t^2 / 2, stepped semi-implicitly: a little more than 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 5.0f - 0.51f, 0.01f);
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    float y = ball->transform()->position().y;
    ball->GetComponent<Rigidbody>()->SetVelocity(Vector3::Zero());
    Step(10);
    EXPECT_EQ(ball->transform()->position().y, y);
}

TEST_F(PhysicsTest, DestroyingTheRigidbodyLeavesAStaticCollider) {
    GameObject* ball = Ball("ball", {0, 5, 0});
    Step(10);
    scene().DestroyImmediate(ball->GetComponent<Rigidbody>());
    float y = ball->transform()->position().y;
    Step(10);
    EXPECT_EQ(ball->transform()->position().y, y);
    auto hit = Physics::Raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ball->GetComponent<Collider>());
    EXPECT_EQ(hit->rigidbody, nullptr);
}

}  // namespace
