// The sample levels: they load, hold what a level needs, and can be won.
#include "LevelFixture.h"

#include "level/BucketsManager.h"

using namespace leveltest;

namespace {

class SampleLevel : public LevelTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SampleLevel, CupsTakeEveryBallAndBoundariesSurroundThePlay) {
    BuildMain(true);
    GameObject* level = gm_->BuildSampleLevel(GetParam());
    ASSERT_NE(level, nullptr);
    int balls = scene().CountWithTag("Ball");
    EXPECT_GT(balls, 0);
    int capacity = 0;
    for (auto* cup : level->GetComponentsInChildren<TargetCupManager>()) capacity += cup->BallsNedded;
    // Completion needs as many entries as balls, and no cup may take more than it accepts.
    EXPECT_EQ(capacity, balls);
    EXPECT_GE(scene().CountWithTag("Boundery"), 1);
    // Resting in the container, nothing is lost or counted.
    Step(60);
    EXPECT_FALSE(gm_->LevelFailed);
    EXPECT_EQ(gm_->TargetCupsAmount, 0);
}

INSTANTIATE_TEST_SUITE_P(Level, SampleLevel, ::testing::ValuesIn(GameManager::kSampleLevels),
                         [](const auto& info) { return info.param.substr(info.param.find('/') + 1); });

}  // namespace

namespace {

struct Solution {
    const char* level;
    const char* pressOn;  // object under the press, relative to the level; "" for the screen centre
    int turnFrames;       // frames of moving right by a hundredth of the screen
};
void PrintTo(const Solution& s, std::ostream* os) { *os << s.level; }

class SampleSolution : public LevelTest, public ::testing::WithParamInterface<Solution> {};

TEST_P(SampleSolution, TurningThePourWinsTheLevel) {
    const Solution& s = GetParam();
    BuildMain(true);
    GameObject* level = gm_->BuildSampleLevel(std::string("levels/") + s.level);
    ASSERT_NE(level, nullptr);
    engine_->RunFor(0.5f);
    Vector3 at{360, 640, 0};
    if (*s.pressOn) {
        GameObject* target = level->FindByRelativePath(s.pressOn);
        ASSERT_NE(target, nullptr);
        at = Camera::main()->WorldToScreenPoint(target->transform()->position());
    }
    Input::PointerPress({at.x, at.y});
    engine_->RunFrames(1);
    for (int i = 0; i < s.turnFrames; ++i) {
        at.x += 7.2f;
        Input::PointerMove({at.x, at.y});
        engine_->RunFrames(1);
    }
    for (int i = 0; i < 600 && !gm_->LevelCompleted && !gm_->LevelFailed; ++i) engine_->RunFrames(1);
    Input::PointerRelease({at.x, at.y});
    engine_->RunFrames(1);
    EXPECT_TRUE(gm_->LevelCompleted);
    EXPECT_FALSE(gm_->LevelFailed);
}

INSTANTIATE_TEST_SUITE_P(Level, SampleSolution,
                         ::testing::Values(Solution{"sample1", "Bucket/Bottom", 70}, Solution{"sample2", "Bucket/Bottom", 70},
                                           Solution{"sample3", "", 70}),
                         [](const auto& info) { return std::string(info.param.level); });

}  // namespace
