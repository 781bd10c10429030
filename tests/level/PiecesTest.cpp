// The level pieces: keys, teleports, caps, the drag that turns the container
// and the sound switch.
#include "LevelFixture.h"

#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "level/BackgroundColor.h"
#include "level/BucketsManager.h"
#include "level/ButtonEffect.h"
#include "level/ScrollingUVs.h"
#include "level/CapAphla.h"
#include "level/OperateManager.h"
#include "level/SimpleCupTarget.h"
#include "level/Tansporter.h"
#include "progress/PlayerData.h"

using namespace leveltest;

namespace {

// A trigger box with the "Key" tag. The default size reaches from -1.5 to 1.5 in x and z around
// its centre, wide enough for two balls side by side at x = -0.6 and 0.6.
GameObject* Key(LevelTest& t, const Vector3& at, const Vector3& size = {3, 0.5f, 3}) {
    GameObject* key = t.Box("Key", at, size, true);
    key->SetTag("Key");
    return key;
}

TEST_F(LevelTest, AKeyIsTakenOnceAndGoesAFifthOfASecondLater) {
    BuildMain();
    GameObject* key = Key(*this, {0, 0, 0});
    // The Ref turns false once the key is destroyed, so the later checks can ask whether it is
    // gone without touching the raw pointer, which dangles by then.
    Ref<GameObject> keyRef(key);
    // Two balls reach the key in the same step.
    Ball({-0.6f, 1.5f, 0});
    Ball({0.6f, 1.5f, 0});
    int keysBefore = PlayerData::Instance()->GetKeyNum();
    StepUntil([&] { return keyEffect_->activeSelf(); });
    ASSERT_TRUE(keyEffect_->activeSelf());
    // The collider goes off at once while the object lives on for its delay. Two balls arrived
    // together, yet the count goes up by one.
    EXPECT_FALSE(key->GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(PlayerData::Instance()->GetKeyNum(), keysBefore + 1);
    Vector3 at = keyEffect_->transform()->position();
    EXPECT_NEAR(at.x, 0, 1e-4);
    EXPECT_NEAR(at.y, 0, 1e-4);

    // The checks stand on both sides of the fifth of a second: still there at 0.1, gone at 0.25.
    // The effect outlives the key and is hidden by 1.05 seconds.
    engine_->RunFor(0.1f);
    EXPECT_TRUE(keyRef);
    engine_->RunFor(0.15f);
    EXPECT_FALSE(keyRef);
    EXPECT_TRUE(keyEffect_->activeSelf());
    engine_->RunFor(0.8f);
    EXPECT_FALSE(keyEffect_->activeSelf());
    EXPECT_EQ(PlayerData::Instance()->GetKeyNum(), keysBefore + 1);
}

TEST_F(LevelTest, ABallOnKeyAndBoundaryAtOnceTakesTheKeyAndLoses) {
    BuildMain();
    Key(*this, {0, 0, 0}, {3, 1, 3});  // the boundary's own volume
    Boundary({0, 0, 0});
    Ball({0, 1.5f, 0});
    Ball({6, 1.5f, 0});
    int keysBefore = PlayerData::Instance()->GetKeyNum();
    // Stops right after the step that loses, so the key count below shows that the pickup was
    // handled no later than the loss. Neither trigger may swallow the other's entry.
    StepUntil([&] { return gm_->LevelFailed; });
    EXPECT_TRUE(gm_->LevelFailed);
    EXPECT_EQ(PlayerData::Instance()->GetKeyNum(), keysBefore + 1);
}

TEST_F(LevelTest, TeleportPutsTheBallAtTheTargetUpright) {
    BuildMain();
    GameObject* target = scene().CreateGameObject("Exit");
    target->transform()->SetPosition({8, 3, 0});
    GameObject* zone = Box("Teleport", {0, 0, 0}, {2, 0.5f, 2}, true);
    zone->AddComponent<Tansporter>()->Target = target->transform();
    GameObject* ball = Ball({0, 1.0f, 0});
    // The tilt is there so that the upright check has something to undo; a ball that starts
    // unrotated would pass it even if the teleport left rotation alone.
    ball->transform()->SetRotation(Quaternion::Euler({30, 10, 0}));
    ball->GetComponent<Rigidbody>()->SetVelocity({0, -2, 0});
    // x = 4 is halfway between the zone and the exit. The ball has no sideways speed, so crossing
    // it means that the jump has happened.
    StepUntil([&] { return ball->transform()->position().x > 4; }, 120);
    Vector3 p = ball->transform()->position();
    EXPECT_NEAR(p.x, 8, 0.05);
    EXPECT_NEAR(p.y, 3, 0.2);
    Quaternion q = ball->transform()->rotation();
    // A quaternion and its negative are the same rotation, so the sign of w is dropped; a size of
    // 1 means no rotation at all.
    EXPECT_NEAR(std::abs(q.w), 1, 1e-3);
    // After the jump the ball has to go on falling straight down from the exit, neither held there
    // nor pulled back to the zone.
    Step(30);
    EXPECT_LT(ball->transform()->position().y, 2.5f);
    EXPECT_NEAR(ball->transform()->position().x, 8, 0.05);
}

TEST_F(LevelTest, CapStaysHalfClearUntilTheLastBallLeaves) {
    BuildMain();
    GameObject* cap = Box("Cap", {0, 0, 0}, {4, 0.2f, 2});
    cap->AddComponent<MeshRenderer>()->material().color = Color(0.2f, 0.6f, 0.9f, 1);
    auto* fade = cap->AddComponent<CapAphla>();
    GameObject* a = Ball({-0.8f, 0.6f, 0});
    GameObject* b = Ball({0.8f, 0.6f, 0});
    Ball({9, 0, 0});  // never lands, so the level is not completed meanwhile
    // A reference to the live material colour, not a copy, so each check below reads what the fade
    // has set by then.
    const Color& c = cap->GetComponent<MeshRenderer>()->material().color;
    Step(40);
    EXPECT_EQ(fade->stayQueue.size(), 2u);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.9f);

    // Switching a ball off stands in for its leaving the cap. The queue is read after one more
    // step and has to drop that ball, or the cap would stay half clear for good.
    a->SetActive(false);
    Step(1);
    EXPECT_EQ(fade->stayQueue.size(), 1u);
    EXPECT_FLOAT_EQ(c.a, 0.5f);

    b->SetActive(false);
    Step(1);
    EXPECT_TRUE(fade->stayQueue.empty());
    // Compared whole: the alpha is back at its first value and the other channels have not
    // drifted.
    EXPECT_EQ(c, Color(0.2f, 0.6f, 0.9f, 1));
}

// The container under the pointer at the middle of a 720x1280 screen.
struct DragRig {
    GameObject* container;
    Transform* t() const { return container->transform(); }
};

// Builds a box at the origin, which the camera from BuildMain sees at pixel (360, 640). The body
// is kinematic so that gravity leaves it in place and a change of angle can come from the drag
// alone.
DragRig Container(LevelTest& t) {
    GameObject* g = t.Box("Container", {0, 0, 0}, {2, 2, 2});
    g->AddComponent<Rigidbody>()->SetIsKinematic(true);
    g->AddComponent<BucketsManager>();
    t.Ball({0, 20, 0});  // keeps the level running
    return {g};
}

// Turns the x axis by the rotation and measures its direction in the xy plane, in degrees from
// -180 to 180. A turn of 20 about z gives about (0.94, 0.34), which reads as 20. A larger turn
// wraps round.
float ZAngle(Transform* t) {
    Vector3 r = t->rotation() * Vector3::Right();
    return std::atan2(r.y, r.x) * 180.0f / 3.14159265f;
}

// One frame of exactly one physics step.
void Frame(LevelTest& t) { t.engine_->RunFrame(Time::kFixedDeltaTime); }

TEST_F(LevelTest, DragSamplesPerFrameAndTurnsPerStep) {
    BuildMain();
    DragRig rig = Container(*this);
    std::vector<float> angles;
    Input::PointerPress({360, 640});
    Frame(*this);
    angles.push_back(ZAngle(rig.t()));
    Input::PointerMove({360 + 72, 640});  // a tenth of the screen to the right: rate 20
    Frame(*this);
    angles.push_back(ZAngle(rig.t()));
    // 72 of 720 pixels is 0.1 of the width, and 0.1 gives a rate of 20 with rotateParam at 1. The
    // angle taken just above is still 0 because the step in a frame runs before the sample, so a
    // move shows one frame later.
    EXPECT_NEAR(BucketsManager::RotationValue, 20, 1e-3);
    Frame(*this);  // turns by the sampled rate; held still, the next sample is 0
    angles.push_back(ZAngle(rig.t()));
    Frame(*this);
    angles.push_back(ZAngle(rig.t()));
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_NEAR(angles[0], 0, 1e-3);
    EXPECT_NEAR(angles[1], 0, 1e-3);
    EXPECT_NEAR(angles[2], 20, 1e-2);
    EXPECT_NEAR(angles[3], 20, 1e-2);
    EXPECT_NEAR(BucketsManager::RotationValue, 0, 1e-6);
}

TEST_F(LevelTest, DragTurnsNothingWhileAScreenIsShowing) {
    BuildMain();
    DragRig rig = Container(*this);
    // The drag goes on under an open screen. The second move makes sure that a fresh rate is
    // waiting while turning is blocked.
    UIManager::Instance().ShowGameUI("LevelCompleted (LevelCompletedUI)");
    Input::PointerPress({360, 640});
    Frame(*this);
    Input::PointerMove({360 + 72, 640});
    Frame(*this);
    Input::PointerMove({360 + 144, 640});
    Frame(*this);
    // The pointer is held still for this frame, which brings the sampled rate back to 0. Without
    // it the rate from the last move would still be waiting when the screen closes.
    Frame(*this);
    // Still sampled, never applied.
    EXPECT_NEAR(ZAngle(rig.t()), 0, 1e-4);
    UIManager::Instance().CloseUI("LevelCompleted (LevelCompletedUI)");
    Input::PointerMove({360 + 216, 640});
    // This frame samples the new move and the next one applies it. The result is 20, one move's
    // worth: the 144 pixels dragged under the screen are not made up afterwards.
    Frame(*this);
    Frame(*this);
    EXPECT_NEAR(ZAngle(rig.t()), 20, 1e-2);
}

TEST_F(LevelTest, ReleasedPointerKeepsTheRateButTurnsNothing) {
    BuildMain();
    DragRig rig = Container(*this);
    Input::PointerPress({360, 640});
    Frame(*this);
    Input::PointerMove({360 + 72, 640});
    Frame(*this);
    // The release comes after the sample but before the step that would have used it. With the
    // pointer up the step does not turn, and no new sample replaces the 20. RotationValue is
    // static, so it is not tied to one container.
    Input::PointerRelease({360 + 72, 640});
    Frame(*this);
    Frame(*this);
    EXPECT_NEAR(ZAngle(rig.t()), 0, 1e-4);
    EXPECT_NEAR(BucketsManager::RotationValue, 20, 1e-3);
}

// A U of three walls, open at the top and at front and back as the levels'
// containers are; the camera looks at it from z = -10.
GameObject* OpenContainer(LevelTest& t) {
    GameObject* g = t.scene().CreateGameObject("Container");
    // The body sits on the parent and the colliders on the walls, so the three walls turn as one.
    // The parent has no collider of its own, which leaves the open middle without a surface to
    // press.
    g->AddComponent<Rigidbody>()->SetIsKinematic(true);
    g->AddComponent<BucketsManager>();
    auto wall = [&](const char* name, const Vector3& at, const Vector3& size) {
        GameObject* w = t.scene().CreateGameObject(name, g);
        w->transform()->SetLocalPosition(at);
        auto* mesh = w->AddComponent<MeshFilter>();
        mesh->SetShape(MeshShape::Box);
        mesh->SetSize(size);
        w->AddComponent<MeshRenderer>();
        w->AddComponent<BoxCollider>()->SetSize(size);
    };
    // Together the walls span -1 to 1 in x and y, with their front at z = -0.5. The press cases
    // below are placed against these edges.
    wall("Bottom", {0, -0.9f, 0}, {2, 0.2f, 1});
    wall("Left", {-0.9f, 0, 0}, {0.2f, 2, 1});
    wall("Right", {0.9f, 0, 0}, {0.2f, 2, 1});
    return g;
}

// Gives the pixel under which a world point appears, in the coordinates that pointer input takes.
// It needs the main camera, so BuildMain has to come first.
Vector2 OnScreen(const Vector3& world) {
    Vector3 p = Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// Where the press lands, and whether a short drag from there turns the container.
struct ContainerPressCase {
    const char* name;
    Vector3 at;  // the world point under the finger
    bool grabs;
};

void PrintTo(const ContainerPressCase& c, std::ostream* os) { *os << c.name; }

class ContainerPress : public LevelTest, public ::testing::WithParamInterface<ContainerPressCase> {};

// Presses one point, drags 72 pixels to the right and checks both the grab and the turn. Gravity
// is off for the two balls, so the points given for them in the cases still hold after the frames
// that run before the press.
TEST_P(ContainerPress, GrabsItAnywhereOnItsBodyAndNowhereElse) {
    BuildMain();
    GameObject* container = OpenContainer(*this);
    // One ball poking out over the rim, one lying loose beside the container.
    for (const Vector3& at : {Vector3{0.3f, 1.1f, 0}, Vector3{3, 0, 0}})
        Ball(at)->GetComponent<Rigidbody>()->SetUseGravity(false);
    Frame(*this);  // the container's start: its press area
    ASSERT_TRUE(container->GetComponent<BucketsManager>()->pressArea());

    const ContainerPressCase& c = GetParam();
    Vector2 at = OnScreen(c.at);
    Input::PointerPress(at);
    Frame(*this);
    // Compared with the container and not with null, so a press that lands on some other object
    // also counts as no grab.
    EXPECT_EQ(physics_->pointer().pressedObject() == container, c.grabs);
    Input::PointerMove(at + Vector2{72, 0});
    // One frame samples the move and the next turns by it, so the release has to wait until both
    // have run.
    Frame(*this);
    Frame(*this);
    Input::PointerRelease(at + Vector2{72, 0});
    Frame(*this);
    if (c.grabs)
        EXPECT_GT(ZAngle(container->transform()), 1.0f);
    else
        EXPECT_NEAR(ZAngle(container->transform()), 0, 1e-4);
}

// The ball over the rim has its centre at y = 1.1 and radius 0.2, so its top is at 1.3: a press at
// 1.28 is above the walls, which end at 1, and still grabs. The loose ball is pressed just inside
// its front at z = -0.2 and must not pass the press on. The last two points miss walls and balls
// alike.
INSTANTIATE_TEST_SUITE_P(
    LevelTest, ContainerPress,
    ::testing::Values(ContainerPressCase{"OnAWall", {0, -0.9f, -0.5f}, true},
                      ContainerPressCase{"OnTheMiddleOfItsOpenFace", {0, 0, -0.5f}, true},
                      ContainerPressCase{"NearAnUpperCorner", {-0.7f, 0.9f, -0.5f}, true},
                      ContainerPressCase{"OnTheTopOfABallOverTheRim", {0.3f, 1.28f, 0}, true},
                      ContainerPressCase{"OnALooseBall", {3, 0, -0.19f}, false},
                      ContainerPressCase{"BesideIt", {-1.6f, 0, -0.5f}, false},
                      ContainerPressCase{"AboveIt", {0, 2, -0.5f}, false}));

TEST_F(LevelTest, GroupDragTurnsEveryPlayerObjectAboutItsOwnAxis) {
    BuildMain();
    GameObject* handle = Box("Handle", {0, 0, 0}, {2, 2, 2});
    // Added before the "Player" objects exist, and both still end up in cups, so they are gathered
    // later than this call.
    handle->AddComponent<OperateManager>();
    GameObject* left = scene().CreateGameObject("Left");
    left->SetTag("Player");
    left->transform()->SetPosition({-3, 0, 0});
    GameObject* right = scene().CreateGameObject("Right");
    right->SetTag("Player");
    right->transform()->SetPosition({3, 0, 0});
    Ball({0, 20, 0});
    Input::PointerPress({360, 640});
    Frame(*this);
    // 36 of 720 pixels is half the move of the single-container tests, hence half the rate, with
    // the sign following the direction.
    Input::PointerMove({360 - 36, 640});  // to the left: rate -10
    Frame(*this);
    Frame(*this);
    EXPECT_NEAR(ZAngle(left->transform()), -10, 1e-2);
    EXPECT_NEAR(ZAngle(right->transform()), -10, 1e-2);
    // Had the object swung round the handle at the origin, x would be about -2.95 after 10
    // degrees. The handle lacks the tag, so it neither turns nor counts among the cups.
    EXPECT_NEAR(left->transform()->position().x, -3, 1e-5);
    EXPECT_NEAR(ZAngle(handle->transform()), 0, 1e-5);
    EXPECT_EQ(handle->GetComponent<OperateManager>()->cups.size(), 2u);
}

struct SoundCase {
    const char* name;
    // Stored as "sfxindex": 0 means sound on, 1 means off.
    int sfx;
    bool boundary;      // else the ball takes a key and falls into a cup
    uint64_t expected;  // plays asked for, knocks aside
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundSwitch : public LevelTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSwitch, SilencesEverythingButTheKey) {
    const SoundCase& c = GetParam();
    prefs().SetInt("sfxindex", c.sfx);
    BuildMain();
    if (c.boundary) {
        // Boundary() makes just the trigger, while Cup() brings its own floor. This one sits at
        // the same depth below the trigger, so the ball lands and can knock in both kinds of case.
        Box("Floor", {0, -3.6f, 0}, {3, 0.2f, 3});
        Boundary({0, -3, 0});
    } else {
        Cup({0, -3, 0}, 1);
    }
    Key(*this, {0, 0, 0});
    Ball({0, 1.0f, 0});
    // Read after BuildMain, so whatever the start-up played stays out of the difference.
    uint64_t before = sounds();
    Step(150);
    ASSERT_TRUE(c.boundary ? gm_->LevelFailedIndex : gm_->LevelCompleted);
    EXPECT_EQ(sounds() - before, c.expected);
    // The ball lands hard enough to knock, unless sound is off.
    if (c.sfx == 0)
        EXPECT_GT(knocks(), 0u);
    else
        EXPECT_EQ(knocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Level, SoundSwitch,
                         ::testing::Values(SoundCase{"CupAndCompletionOn", 0, false, 3},   // key, drop, completion
                                           SoundCase{"CupAndCompletionOff", 1, false, 1},  // key only
                                           SoundCase{"FailureOn", 0, true, 2},             // key, failure
                                           SoundCase{"FailureOff", 1, true, 1}));

TEST_F(LevelTest, SoundOnlyCupPlaysAtTheFirstBallAfterSoundComesBack) {
    prefs().SetInt("sfxindex", 1);
    BuildMain();
    GameObject* zone = Box("Chime", {0, 0, 0}, {3, 0.5f, 3}, true);
    auto* chime = zone->AddComponent<SimpleCupTarget>();
    chime->DropInCup = AudioClip("Sound/DropInCup.ogg");
    Ball({0, 1, 0});
    Ball({9, 0, 0});
    uint64_t before = sounds();
    Step(60);
    // A ball that enters while sound is off must not use up the one chime, so allow stays true for
    // the next ball.
    EXPECT_TRUE(chime->allow);
    EXPECT_EQ(sounds(), before);
    prefs().SetInt("sfxindex", 0);
    Ball({0.5f, 1, 0});
    // Starts higher than the ball before it and so arrives later, when allow is already false.
    // That is why two balls give one sound.
    Ball({-0.5f, 1.8f, 0});
    Step(80);
    EXPECT_FALSE(chime->allow);
    EXPECT_EQ(sounds() - before, 1u);
    EXPECT_EQ(gm_->TargetCupsAmount, 0);
}

TEST_F(LevelTest, BackgroundTakesOneOfItsMaterialsAndTheTopStripFollows) {
    BuildMain();
    GameObject* strip = scene().CreateGameObject("TopMask");
    auto* mask = strip->AddComponent<Image>();
    // Built inactive so that the mask and the list of materials are in place before the component
    // wakes.
    GameObject* bg = scene().CreateInactiveGameObject("Backgound");
    bg->AddComponent<MeshRenderer>();
    auto* colours = bg->AddComponent<BackgroundColor>();
    colours->img_topMask = mask;
    for (uint32_t hex : {0xFFE3ECu, 0xE3F7E8u, 0xFFF1CCu}) {
        auto m = std::make_shared<Material>();
        m->color = Color::FromHex(hex);
        colours->BackgoundColors.push_back(m);
    }
    bg->SetActive(true);
    ASSERT_EQ(BackgroundColor::Instance(), colours);
    for (int i = 0; i < 10; ++i) {
        colours->RandomColor();
        // Compared by pointer: the renderer has to show one of the listed materials itself, not a
        // copy. The pick is random, so the test asks whether it belongs to the list and not which
        // one it is.
        MaterialPtr shown = bg->GetComponent<MeshRenderer>()->sharedMaterial();
        ASSERT_NE(std::find(colours->BackgoundColors.begin(), colours->BackgoundColors.end(), shown),
                  colours->BackgoundColors.end());
        EXPECT_EQ(mask->color(), shown->color);
    }
}

TEST_F(LevelTest, ScrollingTextureMovesByTheRateAfterEachFrame) {
    BuildMain();
    GameObject* belt = scene().CreateGameObject("Belt");
    auto* r = belt->AddComponent<MeshRenderer>();
    // The result is dropped; the call is made for its effect on the renderer, whose shared
    // material is read at the end.
    r->material();
    auto* scroll = belt->AddComponent<ScrollingUVs>();
    scroll->uvAnimationRate = {0.5f, -1};
    engine_->RunFor(1.0f);
    Vector2 off = r->sharedMaterial()->GetTextureOffset(Material::kMainTex);
    EXPECT_NEAR(off.x, 0.5f, 1e-3);
    // The rate is per second, so one second gives the rate itself. The offset is not wrapped into
    // 0 to 1, or this would read 0.
    EXPECT_NEAR(off.y, -1.0f, 1e-3);
}

TEST_F(LevelTest, WobblingButtonStartsAtFiveDegreesAndRocksToMinusFive) {
    BuildMain();
    GameObject* button = scene().CreateInactiveGameObject("btn_get");
    button->SetActive(true);
    button->AddComponent<ButtonEffect>();
    // Read before any frame has run: the starting tilt is set as the component is added, not by
    // the first step of the rocking.
    EXPECT_NEAR(ZAngle(button->transform()), 5, 1e-3);
    float lowest = 5, largest = 1;
    for (int i = 0; i < 60; ++i) {
        engine_->RunFrames(1);
        lowest = std::min(lowest, ZAngle(button->transform()));
        largest = std::max(largest, button->transform()->localScale().x);
    }
    // The angle is read once a frame and can miss the exact turning point, hence the wide
    // tolerance.
    EXPECT_NEAR(lowest, -5, 0.3);
    EXPECT_NEAR(largest, 1.1f, 0.01);
    button->SetActive(false);
    // Switching the button off puts the tilt back to 5 from wherever the rocking had got to, so
    // the next showing starts from the same pose.
    EXPECT_NEAR(ZAngle(button->transform()), 5, 1e-3);
}

}  // namespace
