// Win and loss of a level run as the step routine judges them, with the
// feedback and the timed result screens.
#include "LevelFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "level/CupFillLook.h"

using namespace leveltest;

namespace {

struct FillCase {
    const char* name;
    int needed;
    int balls;
    bool lost;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class CupFill : public LevelTest, public ::testing::WithParamInterface<FillCase> {};

// The balls land one after another, so each entry is its own step.
TEST_P(CupFill, LosesOnlyPastWhatTheCupAccepts) {
    const FillCase& c = GetParam();
    BuildMain();
    TargetCupManager* cup = Cup({0, 0, 0}, c.needed);
    for (int i = 0; i < c.balls; ++i) Ball({-0.8f + 0.8f * i, 2.0f + 1.5f * i, 0});
    Step(200);
    EXPECT_EQ(cup->BallsNeddedIndex, c.balls);
    EXPECT_EQ(gm_->TargetCupsAmount, c.balls);
    EXPECT_EQ(gm_->LevelFailed, c.lost);
    // With the cup over-filled the last entry completes the count in the
    // same step as the loss, and the loss wins.
    EXPECT_EQ(gm_->LevelCompleted, !c.lost);
}

// A cup as the designed levels build it: a drawn body, the counting trigger
// and one pip per ball it takes, all under one object.
GameObject* PipCup(Scene& scene, LevelTest& t, const Vector3& at, int needed) {
    t.Box("CupFloor", at + Vector3{0, -0.6f, 0}, {3, 0.2f, 3});
    GameObject* cup = scene.CreateInactiveGameObject("Cup");
    cup->transform()->SetPosition(at);
    GameObject* body = scene.CreateGameObject("Body", cup);
    body->AddComponent<MeshRenderer>()->material().color = Color{1.0f, 0.5f, 0.6f, 1};
    GameObject* inside = scene.CreateGameObject("Inside", cup);
    auto* box = inside->AddComponent<BoxCollider>();
    box->SetSize({3, 1, 3});
    box->SetIsTrigger(true);
    inside->AddComponent<TargetCupManager>()->BallsNedded = needed;
    for (int i = 0; i < needed; ++i) {
        GameObject* pip = scene.CreateGameObject("Pip" + std::to_string(i + 1), cup);
        pip->transform()->SetLocalPosition({0.3f * static_cast<float>(i), 0.5f, -1.6f});
        pip->AddComponent<MeshRenderer>()->material().color = Color::White();
    }
    cup->SetActive(true);
    return cup;
}

GameObject* ChildNamed(GameObject* g, const std::string& name) {
    for (size_t i = 0; i < g->childCount(); ++i)
        if (g->child(i)->name() == name) return g->child(i);
    return nullptr;
}

// The pips light one per counted ball, a full cup sparkles, one ball too many
// shows a red pip.
TEST_P(CupFill, ItsPipsShowTheCount) {
    const FillCase& c = GetParam();
    BuildMain();
    GameObject* cup = PipCup(scene(), *this, {0, 0, 0}, c.needed);
    const Color empty = ChildNamed(cup, "Pip1")->GetComponent<MeshRenderer>()->material().color;
    EXPECT_LT(empty.g, 0.5f) << "an empty slot is a darker shade of the cup, not lit";
    for (int i = 0; i < c.balls; ++i) Ball({-0.8f + 0.8f * i, 2.0f + 1.5f * i, 0});
    Step(200);
    int lit = 0;
    for (int i = 0; i < c.needed; ++i) {
        const Material& m = ChildNamed(cup, "Pip" + std::to_string(i + 1))->GetComponent<MeshRenderer>()->material();
        if (m.unlit && m.color.g > 0.9f) ++lit;
    }
    EXPECT_EQ(lit, std::min(c.balls, c.needed));
    EXPECT_NE(ChildNamed(cup, CupFillLook::kSparkle), nullptr) << "the cup was filled";
    GameObject* over = ChildNamed(cup, CupFillLook::kOverPip);
    EXPECT_EQ(over != nullptr, c.lost);
    if (over) {
        const Color red = over->GetComponent<MeshRenderer>()->material().color;
        EXPECT_GT(red.r, 0.9f);
        EXPECT_LT(red.g, 0.4f);
    }
    EXPECT_DOUBLE_EQ(ChildNamed(cup, "Body")->transform()->localScale().x, 1.0) << "the bounce is over";
}

INSTANTIATE_TEST_SUITE_P(Level, CupFill,
                         ::testing::Values(FillCase{"ExactlyFull", 2, 2, false}, FillCase{"OneTooMany", 2, 3, true},
                                           FillCase{"SingleBall", 1, 1, false}));

TEST_F(LevelTest, TwoBallsEnteringInOneStepCountTwo) {
    BuildMain();
    Cup({0, 0, 0}, 2);
    Ball({-0.6f, 2, 0});
    Ball({0.6f, 2, 0});
    std::vector<int> seen;
    for (int i = 0; i < 120; ++i) {
        Step();
        if (seen.empty() || seen.back() != gm_->TargetCupsAmount) seen.push_back(gm_->TargetCupsAmount);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
}

TEST_F(LevelTest, CompletionPlaysOnceAndOpensTheResultAfterOneAndAHalfSeconds) {
    BuildMain();
    Cup({0, 0, 0}, 1);
    Ball({0, 1.5f, 0});
    uint64_t before = sounds();
    StepUntil([&] { return gm_->LevelCompleted; });
    ASSERT_TRUE(gm_->LevelCompleted);
    EXPECT_TRUE(confetti_->activeSelf());
    EXPECT_TRUE(static_cast<bool>(gm_->tempCor));
    EXPECT_FALSE(completed_->activeSelf());
    // One drop into the cup, one completion.
    EXPECT_EQ(sounds() - before, 2u);

    engine_->RunFor(1.4f);
    EXPECT_FALSE(completed_->activeSelf());
    engine_->RunFor(0.15f);
    EXPECT_TRUE(completed_->activeSelf());
    EXPECT_FALSE(static_cast<bool>(gm_->tempCor));
    EXPECT_TRUE(gm_->LevelCompleted);
    EXPECT_EQ(sounds() - before, 2u);
    EXPECT_FALSE(gm_->LevelFailed);
}

// The win bursts from the cup the balls went into, wherever the level put it.
TEST_F(LevelTest, TheWinsConfettiStartsAtTheCup) {
    BuildMain();
    Cup({2.5f, -1.5f, 0}, 1);
    Ball({2.5f, 0, 0});
    StepUntil([&] { return gm_->LevelCompleted; });
    ASSERT_TRUE(confetti_->activeSelf());
    Vector3 at = confetti_->transform()->position();
    EXPECT_NEAR(at.x, 2.5f, 1e-4);
    EXPECT_GT(at.y, -1.5f);
    EXPECT_LT(at.y, 0.0f);
}

// The run is won when the cups' entries equal the balls in play, not when
// they reach or pass it: a ball counted twice (two cups' triggers at once)
// or a ball gone from the scene leaves more entries than balls.
struct WinCase {
    const char* name;
    int balls;
    int entries;
    bool won;
};
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }

class WinJudged : public LevelTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinJudged, OnlyWhenTheEntriesEqualTheBalls) {
    const WinCase& c = GetParam();
    BuildMain();
    // High up with nothing below: no entry or loss of their own in one step.
    for (int i = 0; i < c.balls; ++i) Ball({1.0f * static_cast<float>(i), 6, 0});
    // The cups write the count from their callbacks; the next step judges it.
    gm_->TargetCupsAmount = c.entries;
    Step();
    EXPECT_EQ(gm_->LevelCompleted, c.won);
    EXPECT_FALSE(gm_->LevelFailed);
    EXPECT_EQ(static_cast<bool>(gm_->tempCor), c.won);
}

INSTANTIATE_TEST_SUITE_P(Level, WinJudged,
                         ::testing::Values(WinCase{"FewerEntries", 2, 1, false}, WinCase{"AsManyEntries", 2, 2, true},
                                           WinCase{"MoreEntriesThanBalls", 2, 3, false},
                                           WinCase{"EntriesButNoBallsLeft", 0, 1, false}));

TEST_F(LevelTest, ALevelWithoutBallsIsCompletedAtItsFirstStep) {
    BuildMain();
    Step();
    EXPECT_TRUE(gm_->LevelCompleted);
}

struct BoundaryCase {
    const char* name;
    int vib;
    int vibrations;
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class BoundaryLoss : public LevelTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(BoundaryLoss, VibratesOnceAndShowsTheFailedScreenATenthLater) {
    prefs().SetInt("vib", GetParam().vib);
    BuildMain();
    Box("Floor", {0, -0.6f, 0}, {3, 0.2f, 3});
    Boundary({0, 0, 0});
    Ball({0, 1.5f, 0});
    Ball({5, 1.5f, 0});  // keeps the count of balls above the count of entries
    StepUntil([&] { return gm_->LevelFailedIndex; });
    ASSERT_TRUE(gm_->LevelFailed);
    EXPECT_EQ(prefs().GetInt("levelFail"), 1);
    EXPECT_FALSE(failed_->activeSelf());
    engine_->RunFor(0.08f);
    EXPECT_FALSE(failed_->activeSelf());
    engine_->RunFor(0.04f);
    EXPECT_TRUE(failed_->activeSelf());
    Step(20);  // the ball stays in the boundary; the loss is handled once
    EXPECT_EQ(DeviceServices::Instance().vibrateCount(), GetParam().vibrations);
    EXPECT_FALSE(static_cast<bool>(gm_->tempCor));
    EXPECT_EQ(failedLabel_->text(), "关卡 1");
    EXPECT_FALSE(gm_->LevelCompleted);
}

INSTANTIATE_TEST_SUITE_P(Level, BoundaryLoss,
                         ::testing::Values(BoundaryCase{"VibrationOn", 0, 1}, BoundaryCase{"VibrationOff", 1, 0}));

TEST_F(LevelTest, CountCompletedAndLossInOneStepLoses) {
    BuildMain();
    Cup({0, 0, 0}, 1);
    // A cup volume that is also a boundary: the entry that completes the
    // count and the loss arrive in the same batch of callbacks.
    TargetCupManager* trap = Cup({5, 0, 0}, 1);
    trap->gameObject()->SetTag("Boundery");
    Ball({0, 1.0f, 0});
    Ball({5, 3.0f, 0});
    StepUntil([&] { return gm_->TargetCupsAmount == 1; });
    Step(5);
    ASSERT_EQ(gm_->TargetCupsAmount, 1);
    ASSERT_FALSE(gm_->LevelCompleted);
    uint64_t before = sounds();
    StepUntil([&] { return gm_->TargetCupsAmount == 2; });
    ASSERT_TRUE(gm_->LevelFailed);
    Step(3);
    EXPECT_FALSE(gm_->LevelCompleted);
    EXPECT_TRUE(gm_->LevelFailedIndex);
    EXPECT_FALSE(confetti_->activeSelf());
    // The drop and the failure; no completion sound.
    EXPECT_EQ(sounds() - before, 2u);
}

TEST_F(LevelTest, RetryClearsTheLossAndHidesTheFailedScreen) {
    BuildMain(true);
    ASSERT_EQ(levels_->currentTemplate(), "levels/sample1");
    gm_->LevelFailed = true;
    Step();
    engine_->RunFor(0.2f);
    ASSERT_TRUE(failed_->activeSelf());
    confetti_->SetActive(true);
    gm_->BtnEvent_LevelFailContinute();
    EXPECT_FALSE(gm_->LevelFailed);
    EXPECT_FALSE(gm_->LevelFailedIndex);
    EXPECT_FALSE(failed_->activeSelf());
    EXPECT_FALSE(confetti_->activeSelf());
    EXPECT_EQ(gm_->TargetCupsAmount, 0);
    GameObject* parent = scene().Find("LevelParent");
    ASSERT_EQ(parent->childCount(), 1u);
    EXPECT_EQ(parent->child(0)->name(), "sample1");
}

TEST_F(LevelTest, TopShiftMovesTwentyUnitsDownEachCall) {
    BuildMain();
    GameObject* top = scene().CreateGameObject("Top");
    auto* rect = top->ReplaceTransform<RectTransform>();
    rect->SetAnchoredPosition({5, -40});
    gm_->ChangeTopPosition(top);
    gm_->ChangeTopPosition(top);
    EXPECT_EQ(rect->anchoredPosition().y, -80);
    EXPECT_EQ(rect->anchoredPosition().x, 5);
}

struct CameraCase {
    int w, h;
    float fov;
};
std::string SizeName(const CameraCase& c) { return std::to_string(c.w) + "x" + std::to_string(c.h); }
void PrintTo(const CameraCase& c, std::ostream* os) { *os << SizeName(c); }
class CameraFix : public LevelTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraFix, WidensOnlyTallScreens) {
    BuildMain();
    Screen::SetSize(GetParam().w, GetParam().h);
    Camera* cam = scene().FindObjectOfType<Camera>();
    cam->fieldOfView = 50;
    gm_->FixCamera();
    EXPECT_EQ(cam->fieldOfView, GetParam().fov);
}

INSTANTIATE_TEST_SUITE_P(Level, CameraFix,
                         ::testing::Values(CameraCase{720, 1280, 50}, CameraCase{720, 1440, 110},
                                           CameraCase{1080, 2400, 110}),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return SizeName(info.param); });

}  // namespace
