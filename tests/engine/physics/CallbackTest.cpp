/*
 * Checks which trigger and collision callbacks the physics world sends, to whom and in what order.
 * Objects carry a Listener that writes lines such as zone:TriggerEnter:ball to a shared log, and
 * some also carry a component that destroys, deactivates or disables things from inside a
 * callback. Tests build their objects, step the simulation and then compare the log or the state
 * of the world. Creation order is part of the setup: the object made first leads its pairs, and
 * components on one object are called in the order they were added, so reordering setup lines
 * changes the expected lists.
 */
#include <functional>

#include "PhysicsTestUtil.h"

using namespace physicstest;

namespace {

// Destroys (or deactivates) whatever enters its trigger or touches it.
class Killer : public Component, public PhysicsCallbacks {
    CUPDROP_COMPONENT(Killer)
public:
    bool deactivate = false;
    void OnTriggerEnter(Collider* other) override { Hit(other->gameObject()); }
    // Collision::gameObject is the object of the Rigidbody when the collider sits on a child,
    // whereas the trigger hook above takes the collider's own object.
    void OnCollisionEnter(const Collision& c) override { Hit(c.gameObject); }

private:
    void Hit(GameObject* g) {
        // Logged before acting, because DestroyImmediate frees g and its name could not be read
        // afterwards.
        Log().push_back(gameObject()->name() + ":kills:" + g->name());
        if (deactivate)
            g->SetActive(false);
        else
            scene()->DestroyImmediate(g);
    }
};

// Takes a key the way a ball does: switches the key's collider off at the first touch.
class KeyTaker : public Component, public PhysicsCallbacks {
    CUPDROP_COMPONENT(KeyTaker)
public:
    void OnTriggerEnter(Collider* other) override {
        if (!other->gameObject()->CompareTag("Key")) return;
        // Takes effect within the running step: pairs of this collider that are still waiting for
        // their callbacks are dropped, which is what keeps a second ball from taking the same key.
        // The object itself stays alive, so its name can still be read below.
        other->SetEnabled(false);
        Log().push_back(gameObject()->name() + ":takes:" + other->gameObject()->name());
    }
};

struct TriggerCase {
    const char* name;
    // Builds the scene; returns the ball.
    std::function<GameObject*(PhysicsTest&)> build;
    // A step is 0.02 s, so 100 steps are two seconds. The fall from 2 m to the floor takes about
    // 0.6 s, or some 31 steps.
    int settleSteps;
    // What happens after settling (may be empty).
    std::function<void(PhysicsTest&, GameObject* ball)> act;
    std::vector<std::string> expected;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

// PhysicsTest is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TriggerOrder : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

// The zone is made first, so its collider comes first in every pair.
GameObject* ZoneWithListener(PhysicsTest& t, bool withFloor) {
        // The box reaches from y 0 to y 1, so a ball lying on the floor is still inside it.
        GameObject* zone = t.TriggerBox("zone", {0, 0.5f, 0}, {1, 1, 1});
    zone->AddComponent<Listener>();
    // The floor gets no Listener, so in the lists below only the ball's side of a floor contact
    // appears.
    if (withFloor) t.Floor();
    return zone;
}

GameObject* BallWithListener(PhysicsTest& t, const Vector3& at) {
        GameObject* ball = t.Ball("ball", at);
    ball->AddComponent<Listener>();
    return ball;
}

TEST_P(TriggerOrder, SendsCallbacksInOrder) {
    const TriggerCase& c = GetParam();
    GameObject* ball = c.build(*this);
    Step(c.settleSteps);
    // A case built with nullptr holds an empty function, which tests false; calling it would
    // throw.
    if (c.act) {
        c.act(*this, ball);
        // Exits caused by the action are sent by a later step, not by the call that disabled or
        // moved something.
        Step(5);
    }
    EXPECT_EQ(Log(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerOrder,
    ::testing::Values(
        TriggerCase{"FallsThrough",
                    [](PhysicsTest& t) {
                        // Without a floor, 60 steps are 1.2 s of free fall, about 7 m. That
                        // carries the ball from 2 m through the zone and out below it, giving one
                        // enter and one exit per side.
                        ZoneWithListener(t, false);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    60, nullptr,
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "zone:TriggerExit:ball",
                     "ball:TriggerExit:zone"}},
        TriggerCase{"RestsInsideAndSleeps",
                    [](PhysicsTest& t) {
                        // 400 steps leave time to come to rest. Falling asleep inside the zone
                        // must not look like leaving it, so no exit is expected.
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    400, nullptr, {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor"}},
        TriggerCase{"BallColliderDisabled",
                    [](PhysicsTest& t) {
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    100,
                    [](PhysicsTest&, GameObject* ball) { ball->GetComponent<SphereCollider>()->SetEnabled(false); },
                    // The ball's object is still active, so its listener hears the exits too.
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor",
                     "zone:TriggerExit:ball", "ball:TriggerExit:zone", "ball:CollisionExit:floor"}},
        TriggerCase{"BallDeactivated",
                    [](PhysicsTest& t) {
                        // An inactive object is not told of its own exits. Only the zone reports
                        // one, and the end of the floor contact goes unheard because the floor has
                        // no Listener.
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    100, [](PhysicsTest&, GameObject* ball) { ball->SetActive(false); },
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor",
                     "zone:TriggerExit:ball"}},
        TriggerCase{"BallDestroyed",
                    [](PhysicsTest& t) {
                        // Unlike deactivating, destroying the ball sends no exit to the zone
                        // either: the log stops at the three enters.
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    100, [](PhysicsTest& t, GameObject* ball) { t.scene().DestroyImmediate(ball); },
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor"}},
        TriggerCase{"ZoneDisabled",
                    [](PhysicsTest& t) {
                        // Only the zone's collider goes. Both objects are still active and hear
                        // the trigger exit, while the ball keeps touching the floor, so no
                        // collision exit follows.
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    100,
                    [](PhysicsTest& t, GameObject*) {
                        t.scene().Find("zone")->GetComponent<BoxCollider>()->SetEnabled(
                            false);
                    },
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor",
                     "zone:TriggerExit:ball", "ball:TriggerExit:zone"}},
        TriggerCase{"DisabledAndEnabledAgainReenters",
                    [](PhysicsTest& t) {
                        ZoneWithListener(t, true);
                        return BallWithListener(t, {0, 2, 0});
                    },
                    100,
                    [](PhysicsTest& t, GameObject* ball) {
                        ball->SetActive(false);
                        // Gives the switch-off a step of its own, in which the zone's exit is sent
                        // before the ball comes back and enters again.
                        t.Step(1);
                        ball->SetActive(true);
                    },
                    {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:CollisionEnter:floor",
                     "zone:TriggerExit:ball", "zone:TriggerEnter:ball", "ball:TriggerEnter:zone",
                     "ball:CollisionEnter:floor"}},
        TriggerCase{"StaticColliderInStaticTriggerIsSilent",
                    [](PhysicsTest& t) {
                        ZoneWithListener(t, false);
                        // Placed wholly inside the zone from the start. Neither object has a
                        // Rigidbody, and such a pair sends nothing.
                        GameObject* block = t.Box("block", {0, 0.5f, 0}, {0.2f, 0.2f, 0.2f});
                        block->AddComponent<Listener>();
                        return block;
                    },
                    20, nullptr, {}},
        TriggerCase{"KinematicBodyMovedIntoTrigger",
                    [](PhysicsTest& t) {
                        ZoneWithListener(t, false);
                        GameObject* block = t.Box("block", {3, 0.5f, 0}, {0.2f, 0.2f, 0.2f});
                        // The Rigidbody is the difference from the silent case above: even a
                        // kinematic one makes the pair report when the block is placed inside the
                        // zone. The block has no Listener, so one line is expected.
                        block->AddComponent<Rigidbody>()->SetIsKinematic(true);
                        return block;
                    },
                    5, [](PhysicsTest&, GameObject* block) { block->transform()->SetPosition({0, 0.5f, 0}); },
                    {"zone:TriggerEnter:block"}}));

TEST_F(PhysicsTest, StaysAreSentEveryStepWhileTouching) {
    TriggerBox("zone", {0, 0.5f, 0}, {1, 1, 1});
    Floor();
    // With a radius of 0.1 the ball starts 1 mm inside the floor and well inside the zone, so both
    // contacts begin in the very first step.
    GameObject* ball = Ball("ball", {0, 0.099f, 0});
    auto* l = ball->AddComponent<Listener>();
    Step(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"ball:TriggerEnter:zone", "ball:CollisionEnter:floor"}));
    // Counted from after the enter step, so that ten steps with two stays each give exactly 20.
    int before = l->stays;
    Step(10);
    // One trigger stay and one collision stay per step.
    EXPECT_EQ(l->stays - before, 20);
}

TEST_F(PhysicsTest, CollisionReportsContactsFromEachSide) {
    GameObject* floor = Floor();
    auto* floorListener = floor->AddComponent<Listener>();
    // The ball's underside starts 1 m above the floor, which gives an impact speed of sqrt(2 *
    // 9.81 * 1), about 4.43 m/s. Gravity adds about 0.2 m/s per step, so the tolerance of 0.25
    // covers being one step early or late.
    GameObject* ball = Ball("ball", {0, 1.1f, 0});
    // Continuous detection stops the ball at the surface, so the first contact
    // is where the surfaces meet rather than a step's travel inside.
    ball->GetComponent<Rigidbody>()->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    auto* ballListener = ball->AddComponent<Listener>();
    Step(100);
    // A single enter per side also shows that the ball did not bounce off and land again;
    // lastEnter is therefore the first impact.
    ASSERT_EQ(Log(), (std::vector<std::string>{"floor:CollisionEnter:ball", "ball:CollisionEnter:floor"}));

    const Collision& onBall = ballListener->lastEnter;
    EXPECT_EQ(onBall.gameObject, floor);
    // The floor has a collider but no Rigidbody, so this is null.
    EXPECT_EQ(onBall.rigidbody, nullptr);
    ASSERT_GT(onBall.contactCount(), 0);
    const ContactPoint& cp = onBall.GetContact(0);
    EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f);  // away from the floor, towards the ball
    EXPECT_NEAR(cp.point.y, 0.0f, 0.01f);
    EXPECT_NEAR(cp.point.x, 0.0f, 1e-3f);
    EXPECT_LE(cp.separation, 0.0f);
    EXPECT_EQ(cp.thisCollider, ball->GetComponent<Collider>());
    EXPECT_EQ(cp.otherCollider, floor->GetComponent<Collider>());
    // A fall of one metre: the floor comes at the ball at about sqrt(2 g h) upwards.
    EXPECT_NEAR(onBall.relativeVelocity.y, 4.43f, 0.25f);
    EXPECT_GT(onBall.impulse.y, 0.0f);

    // The same contact seen from the floor: equal contact count, but this and other swap places
    // and both the normal and the relative velocity change sign.
    const Collision& onFloor = floorListener->lastEnter;
    EXPECT_EQ(onFloor.gameObject, ball);
    EXPECT_EQ(onFloor.rigidbody, ball->GetComponent<Rigidbody>());
    ASSERT_EQ(onFloor.contactCount(), onBall.contactCount());
    EXPECT_NEAR(onFloor.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(onFloor.GetContact(0).thisCollider, floor->GetComponent<Collider>());
    EXPECT_NEAR(onFloor.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-5f);

    // Lifted off: the pair ends.
    Log().clear();
    ball->transform()->SetPosition({0, 2, 0});
    Step(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"floor:CollisionExit:ball", "ball:CollisionExit:floor"}));
}

TEST_F(PhysicsTest, RestingContactDoesNotFlicker) {
    Floor();
    GameObject* ball = Ball("ball", {0, 0.3f, 0});
    ball->GetComponent<Collider>()->SetBounciness(0.5f);
    ball->AddComponent<Listener>();
    Step(500);
    ASSERT_FALSE(Log().empty());
    // However it bounced, it ends touching: one more enter than exits.
    int enters = 0, exits = 0;
    for (auto& e : Log()) {
        // Each comparison yields 0 or 1, so these lines count matching entries.
        enters += e == "ball:CollisionEnter:floor";
        exits += e == "ball:CollisionExit:floor";
    }
    EXPECT_EQ(enters, exits + 1);
    // And at rest nothing more happens.
    size_t settled = Log().size();
    Step(200);
    EXPECT_EQ(Log().size(), settled);
    // A sleeping ball still counts as touching; the unchanged log above shows that sleep itself
    // sends no exit.
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsTest, CallbacksReachTheRigidbodyObjectForChildColliders) {
    Floor();
    GameObject* body = scene().CreateGameObject("body");
    body->transform()->SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    body->AddComponent<Listener>();
    GameObject* part = scene().CreateGameObject("part", body);
    // The only collider of the body sits on this child. The child's Listener is called first, then
    // the one on the object that owns the Rigidbody.
    part->AddComponent<SphereCollider>()->SetRadius(0.2f);
    part->AddComponent<Listener>();
    Step(100);
    EXPECT_EQ(Log(), (std::vector<std::string>{"part:CollisionEnter:floor", "body:CollisionEnter:floor"}));
}

struct KillCase {
    const char* name;
    // Decides whose callback does the killing. The zone was made first and is told first, so every
    // expected list starts with the zone's enter, whichever side kills.
    bool killerOnZone;  // else on the ball
    bool deactivate;
    std::vector<std::string> expected;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillInCallback : public PhysicsTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillInCallback, NeverCallsTheDeadAndKeepsStepping) {
    const KillCase& c = GetParam();
    GameObject* zone = TriggerBox("zone", {0, 0.5f, 0}, {1, 1, 1});
    zone->AddComponent<Listener>();
    GameObject* ball = Ball("ball", {0, 2, 0});
    ball->AddComponent<Listener>();
    // Added after the Listener on the same object, so the Listener's line is logged before the
    // killing starts.
    Killer* k = (c.killerOnZone ? zone : ball)->AddComponent<Killer>();
    k->deactivate = c.deactivate;
    // A second ball keeps the world busy after the first is gone.
    Ball("other", {3, 2, 0});
    // Taken once everything is built, so a lower count later can only come from the destroyed
    // object.
    size_t live = Object::LiveCount();
    Step(80);
    EXPECT_EQ(Log(), c.expected);
    if (!c.deactivate) {
        EXPECT_LT(Object::LiveCount(), live);
    }
    // There is no floor and the zone is 3 m away, so this ball simply falls. Being below 0 shows
    // that the world went on stepping after the kill.
    EXPECT_LT(scene().Find("other")->transform()->position().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, KillInCallback,
    ::testing::Values(
        // The zone's components come first; the ball's listener never hears anything.
        KillCase{"ZoneDestroysBall", true, false, {"zone:TriggerEnter:ball", "zone:kills:ball"}},
        // The ball's listener runs before its killer; the zone's listener never runs.
        KillCase{"BallDestroysZone", false, false, {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:kills:zone"}},
        // Deactivated instead: the survivor hears the exit after the next step.
        KillCase{"ZoneDeactivatesBall",
                 true,
                 true,
                 {"zone:TriggerEnter:ball", "zone:kills:ball", "zone:TriggerExit:ball"}},
        KillCase{"BallDeactivatesZone",
                 false,
                 true,
                 {"zone:TriggerEnter:ball", "ball:TriggerEnter:zone", "ball:kills:zone", "ball:TriggerExit:zone"}}));

TEST_F(PhysicsTest, KeyIsTakenOnceWhenTwoBallsTouchItInOneStep) {
    GameObject* key = TriggerBox("key", {0, 0.5f, 0}, {1, 0.2f, 1});
    key->SetTag("Key");
    key->AddComponent<Listener>();
    // Both balls start at the same height and so reach the key in the same step. They are 0.4
    // apart with a radius of 0.1 and cannot touch each other.
    GameObject* a = Ball("a", {-0.2f, 1, 0});
    GameObject* b = Ball("b", {0.2f, 1, 0});
    a->AddComponent<KeyTaker>();
    b->AddComponent<KeyTaker>();
    Step(60);
    // The key hears both enters (its own listener runs first in each pair);
    // only the first ball takes it; the second is never told of the key, nor
    // of leaving it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"key:TriggerEnter:a", "a:takes:key", "key:TriggerExit:a"}));
}

TEST_F(PhysicsTest, DestroyAtEndOfFrameFromCallbackIsSafe) {
    GameObject* zone = TriggerBox("zone", {0, 0.5f, 0}, {1, 1, 1});
    struct Remover : Component, PhysicsCallbacks {
        // The deferred destroy leaves the ball in the world until the frame ends, so the rest of
        // the step still meets objects that are already due to go.
        void OnTriggerEnter(Collider* other) override { scene()->Destroy(other->gameObject()); }
    };
    zone->AddComponent<Remover>();
    // The balls stand at x -0.44, -0.22, 0, 0.22 and 0.44. The spacing of 0.22 is more than their
    // diameter of 0.2, and all are within the zone's half width of 0.5, so they enter together
    // without pushing each other.
    for (int i = 0; i < 5; ++i) Ball("ball" + std::to_string(i), {-0.44f + 0.22f * static_cast<float>(i), 1.5f, 0});
    Step(60);
    EXPECT_EQ(scene().Find("ball0"), nullptr);
    EXPECT_EQ(scene().Find("ball4"), nullptr);
    // Only the zone is left in the simulation.
    EXPECT_EQ(world().simulatedObjectCount(), 1u);
}

}  // namespace
