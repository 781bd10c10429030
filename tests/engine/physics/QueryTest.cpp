/*
 * Checks rays and sphere overlaps against a row of three boxes, then drives pointer presses along
 * the same row. The Queries fixture builds the row, and Raycasts and Pointer add tables of cases
 * to it. Query tests call the static Physics functions, which take no world, so the fixture's
 * engine must be up before they run. Pointer tests either feed scripted samples to the system, one
 * per engine frame, or call Process directly. Handlers on the objects write to the shared log,
 * whose exact order those tests compare.
 */
#include <functional>

#include "PhysicsTestUtil.h"
#include "engine/physics/PointerHandler.h"

using namespace physicstest;

namespace {

// Three boxes along +z at 2, 4 and 6; the middle one a trigger on layer 5.
class Queries : public PhysicsTest {
public:
    // The base comes first because Box needs its engine. The boxes are made in the order near,
    // middle, far, and the overlap test expects its results in that same order, so keep it when
    // changing the row.
    void SetUp() override {
        PhysicsTest::SetUp();
        near_ = Box("near", {0, 0, 2}, {1, 1, 1});
        middle_ = TriggerBox("middle", {0, 0, 4}, {1, 1, 1});
        middle_->SetLayer(5);
        far_ = Box("far", {0, 0, 6}, {1, 1, 1});
        // This keeps the far box out of the default raycast layers, so tests that want it have to
        // pass kAllLayers.
        far_->SetLayer(Physics::kIgnoreRaycastLayer);
    }
    GameObject* near_;
    GameObject* middle_;
    GameObject* far_;
};

struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    int layerMask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    // Not looked at when no hit is expected, so such rows just put 0.
    float distance;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class Raycasts : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Raycasts, HitTheNearestAccepted) {
    const RayCase& c = GetParam();
    auto hit = Physics::Raycast(c.origin, c.direction, c.maxDistance, c.layerMask, c.triggers);
    // A hit where none was wanted names the collider in the failure message, and the early return
    // keeps the checks below from reading an empty result.
    if (!c.expected) {
        EXPECT_FALSE(hit) << hit->collider->gameObject()->name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The direction is normalized here because distance is in world units whatever the length of
    // the direction passed in: a ray along (0, 0, 7) still reports 1.5.
    EXPECT_NEAR(Vector3::Distance(hit->point, c.origin + c.direction.Normalized() * c.distance), 0.0f, 1e-3f);
    // The side facing the ray.
    EXPECT_LT(Vector3::Dot(hit->normal, c.direction.Normalized()), -0.99f);
}

constexpr auto kUse = QueryTriggerInteraction::UseGlobal;
constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
constexpr int kAll = Physics::kAllLayers;
constexpr int kDefault = Physics::kDefaultRaycastLayers;
const float kInf = Physics::kInfinity;

// Each box reaches 0.5 either side of its centre, so from z = 0 the near face is at 1.5. Rays from
// z = 3 start behind the near box, with the middle one 0.5 ahead and the far one 2.5 ahead. From z
// = 10 looking back, the far box's rear face at 6.5 is 3.5 away. A zero direction counts as a
// miss, not as an error.
INSTANTIATE_TEST_SUITE_P(
    Queries, Raycasts,
    ::testing::Values(RayCase{"Nearest", {0, 0, 0}, {0, 0, 1}, kInf, kDefault, kUse, "near", 1.5f},
                      RayCase{"DirectionNeedNotBeUnit", {0, 0, 0}, {0, 0, 7}, kInf, kDefault, kUse, "near", 1.5f},
                      RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 1.4f, kDefault, kUse, nullptr, 0},
                      RayCase{"TriggerSeenByDefault", {0, 0, 3}, {0, 0, 1}, kInf, kDefault, kUse, "middle", 0.5f},
                      RayCase{"TriggerIgnoredOnRequest", {0, 0, 3}, {0, 0, 1}, kInf, kAll, kIgnore, "far", 2.5f},
                      RayCase{"IgnoreRaycastLayerSkipped", {0, 0, 3}, {0, 0, 1}, kInf, kDefault, kIgnore, nullptr, 0},
                      RayCase{"MaskSelectsLayers", {0, 0, 0}, {0, 0, 1}, kInf, 1 << 5, kUse, "middle", 3.5f},
                      RayCase{"FromTheOtherSide", {0, 0, 10}, {0, 0, -1}, kInf, kAll, kUse, "far", 3.5f},
                      RayCase{"Misses", {3, 0, 0}, {0, 0, 1}, kInf, kAll, kUse, nullptr, 0},
                      RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, kInf, kAll, kUse, nullptr, 0}));

TEST_F(Queries, RaycastAllListsEachColliderOnceNearestFirst) {
    // All layers are needed for the far box to be listed, and the middle one shows that triggers
    // are included by default.
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject(), near_);
    EXPECT_EQ(hits[1].gameObject(), middle_);
    EXPECT_EQ(hits[2].gameObject(), far_);
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-3f);
}

// The ray goes in through the top of the sphere and out through the bottom, yet one collider gives
// one hit, the nearer: 5 - 1 = 4. The tolerance is wider than elsewhere because the mesh only
// approximates a sphere with flat faces.
TEST_F(Queries, RaycastAllCrossesAHollowMeshOnce) {
    GameObject* cup = scene().CreateGameObject("cup");
    cup->transform()->SetPosition({10, 0, 0});
    cup->AddComponent<MeshCollider>()->SetMesh(std::make_shared<Mesh>(Mesh::Sphere(1.0f, 16, 8)));
    auto hits = Physics::RaycastAll({10, 5, 0}, {0, -1, 0});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 4.0f, 0.02f);
}

// The body has no collider of its own; the two boxes under it supply its shape. A hit then has two
// owners: gameObject() is the child whose box was struck, while rigidbody and transform belong to
// the body.
TEST_F(Queries, RaycastOnACompoundNamesTheChildColliderAndTheBody) {
    GameObject* body = scene().CreateGameObject("body");
    body->transform()->SetPosition({0, 5, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Box("a", {-1, 5, 0}, {0.5f, 0.5f, 0.5f}, body);
    Box("b", {1, 5, 0}, {0.5f, 0.5f, 0.5f}, body);
    auto hit = Physics::Raycast({1, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "b");
    EXPECT_EQ(hit->rigidbody, rb);
    EXPECT_EQ(hit->transform, body->transform());
    hit = Physics::Raycast({-1, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "a");
}

// The near box ends at 2.5 and the far one begins at 5.5, both 1.5 from the centre, so a radius of
// 2.2 touches all three. A radius of 0.2 stays inside the middle trigger, which gives 1, or 0 with
// triggers ignored. The far box is found without a mask being passed, so the default here is wider
// than that of Raycast.
TEST_F(Queries, OverlapSphereFindsTouchingCollidersInEnablingOrder) {
    auto found = Physics::OverlapSphere({0, 0, 4}, 2.2f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->gameObject(), near_);
    EXPECT_EQ(found[1]->gameObject(), middle_);
    EXPECT_EQ(found[2]->gameObject(), far_);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 4}, 0.2f, Physics::kAllLayers, QueryTriggerInteraction::Ignore).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 4}, 0.2f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 4}, 2.2f, ~(1 << 5)).size(), 2u);
    EXPECT_EQ(Physics::OverlapSphere({9, 9, 9}, 1.0f).size(), 0u);
}

// No step runs in this test. Moving the near box to z = 1 puts its face at 0.5, which is 2.5 from
// the origin at -2, and disabling it must let the next ray through to the middle box.
TEST_F(Queries, QueriesSeeChangesBeforeTheNextStep) {
    near_->transform()->SetPosition({0, 0, 1});
    auto hit = Physics::Raycast({0, 0, -2}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    near_->GetComponent<Collider>()->SetEnabled(false);
    hit = Physics::Raycast({0, 0, -2}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), middle_);
}

// Presses on colliders through the system's pointer source.
class PressRecorder : public Component, public PointerHandler {
    CUPDROP_COMPONENT(PressRecorder)
public:
    void OnPointerPress(const PhysicsPointerEvent& e) override {
        Log().push_back(gameObject()->name() + ":press");
        // The hit is kept as a copy so that a test can look at it after the event is over.
        pressHit = e.pressHit;
    }
    void OnPointerDrag(const PhysicsPointerEvent&) override { Log().push_back(gameObject()->name() + ":drag"); }
    void OnPointerRelease(const PhysicsPointerEvent&) override {
        Log().push_back(gameObject()->name() + ":release");
    }
    RaycastHit pressHit;
};

struct PointerFrame {
    bool held;
    float x;  // the ray runs down the z axis from (x, 0, -5)
    // Set when something else has already taken the pointer in this frame, as the TakenByTheUi
    // case does.
    bool blocked = false;
};

struct PointerCase {
    const char* name;
    std::vector<PointerFrame> frames;
    std::vector<std::string> expected;
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class Pointer : public Queries, public ::testing::WithParamInterface<PointerCase> {
public:
    void SetUp() override {
        Queries::SetUp();
        near_->AddComponent<PressRecorder>();
        // The source is installed before the test body fills frames_, which works because it reads
        // the fixture's members on each call. Each call uses up one frame, and once they run out
        // it returns false to say that there is no sample.
        physics_->SetPointerSource([this](PhysicsPointerSample& s) {
            if (frame_ >= frames_.size()) return false;
            const PointerFrame& f = frames_[frame_++];
            s.held = f.held;
            s.rayOrigin = {f.x, 0, -5};
            s.rayDirection = {0, 0, 1};
            s.blocked = f.blocked;
            return true;
        });
    }
    std::vector<PointerFrame> frames_;
    size_t frame_ = 0;
};

TEST_P(Pointer, PressDragRelease) {
    frames_ = GetParam().frames;
    // One engine frame per scripted sample. This relies on the system asking its source once a
    // frame; asking more often would run through the script early.
    for (size_t i = 0; i < frames_.size(); ++i) engine_->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(Log(), GetParam().expected);
}

// A press is decided on the first held frame only. If that frame hits nothing or is blocked,
// moving onto the box while still held starts nothing. The frame that lets go gives a release and
// no drag, so three held frames and one free one make a press, two drags and a release.
INSTANTIATE_TEST_SUITE_P(
    Queries, Pointer,
    ::testing::Values(
        PointerCase{"PressHoldRelease",
                    {{true, 0}, {true, 0}, {true, 0}, {false, 0}},
                    {"near:press", "near:drag", "near:drag", "near:release"}},
        // Once pressed, dragging goes on wherever the pointer is.
        PointerCase{"DragOffTheCollider", {{true, 0}, {true, 9}, {false, 9}}, {"near:press", "near:drag", "near:release"}},
        PointerCase{"PressOnNothing", {{true, 9}, {true, 0}, {false, 0}}, {}},
        PointerCase{"TakenByTheUi", {{true, 0, true}, {true, 0}, {false, 0}}, {}},
        PointerCase{"TwoPresses",
                    {{true, 0}, {false, 0}, {true, 0}, {false, 0}},
                    {"near:press", "near:release", "near:press", "near:release"}}));

TEST_F(Queries, PointerPressReportsTheHitAndSurvivesItsObjectGoing) {
    auto* rec = near_->AddComponent<PressRecorder>();
    PhysicsPointer& p = physics_->pointer();
    p.Process(true, {0, 0, -5}, {0, 0, 1});
    ASSERT_EQ(p.pressedObject(), near_);
    EXPECT_EQ(rec->pressHit.collider, near_->GetComponent<Collider>());
    // From z = -5 to the near face at 1.5 is 6.5.
    EXPECT_NEAR(rec->pressHit.distance, 6.5f, 1e-3f);
    // With the near box gone the ray would reach the middle box, but the pointer is still held, so
    // nothing new is pressed. The log checked at the end must show no drag or release for the lost
    // object. The recorder dies here as well, so it has to be read before this.
    scene().DestroyImmediate(near_);
    p.Process(true, {0, 0, -5}, {0, 0, 1});
    p.Process(false, {0, 0, -5}, {0, 0, 1});
    EXPECT_EQ(p.pressedObject(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"near:press"}));
}

// Hands every press on to `target` (when set).
class HandOn : public Component, public PointerHandler {
    CUPDROP_COMPONENT(HandOn)
public:
    // Called with the hit before the press is delivered. Recording the collider lets a test prove
    // that the piece was asked even when the press then goes elsewhere.
    GameObject* PressTarget(const RaycastHit& hit) override {
        seen = hit.collider;
        return target;
    }
    void OnPointerPress(const PhysicsPointerEvent&) override { Log().push_back(gameObject()->name() + ":press"); }
    GameObject* target = nullptr;
    Collider* seen = nullptr;
};

// The press belongs to the holder from the start, so the piece logs no press of its own.
// Destroying the piece while the pointer is held must not end the press: drag and release still
// reach the holder. The collider pointers are compared before that, while they are still valid.
TEST_F(Queries, APressHandedOnGoesWhollyToItsTargetEvenWhenThePieceGoes) {
    GameObject* holder = scene().CreateGameObject("holder");
    auto* holderLog = holder->AddComponent<PressRecorder>();
    auto* hand = near_->AddComponent<HandOn>();
    hand->target = holder;
    PhysicsPointer& p = physics_->pointer();
    p.Process(true, {0, 0, -5}, {0, 0, 1});
    EXPECT_EQ(p.pressedObject(), holder);
    EXPECT_EQ(hand->seen, near_->GetComponent<Collider>());
    EXPECT_EQ(holderLog->pressHit.collider, near_->GetComponent<Collider>()) << "the event tells what was hit";
    scene().DestroyImmediate(near_);
    p.Process(true, {0, 0, -5}, {0, 0, 1});
    p.Process(false, {0, 0, -5}, {0, 0, 1});
    EXPECT_EQ(Log(), (std::vector<std::string>{"holder:press", "holder:drag", "holder:release"}));
}

// Naming itself or an inactive object as the target leaves the press with the piece that was hit.
// The hidden object's recorder would log a press if it were wrongly chosen.
TEST_F(Queries, APressIsKeptWhenItsTargetIsItselfOrHidden) {
    auto* hand = near_->AddComponent<HandOn>();
    GameObject* hidden = scene().CreateGameObject("hidden");
    hidden->AddComponent<PressRecorder>();
    hidden->SetActive(false);
    PhysicsPointer& p = physics_->pointer();
    for (GameObject* target : {near_, hidden}) {
        hand->target = target;
        p.Process(true, {0, 0, -5}, {0, 0, 1});
        EXPECT_EQ(p.pressedObject(), near_) << target->name();
        // Letting go between the rounds makes the second target get a fresh press. No release
        // lines are expected, as HandOn logs presses only.
        p.Process(false, {0, 0, -5}, {0, 0, 1});
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"near:press", "near:press"}));
}

}  // namespace
