// The level's sounds beyond the one-shots: a cup's note rises with each ball,
// and balls knock by impact speed, a few knocks a frame at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "LevelFixture.h"
#include "level/LevelSounds.h"

namespace leveltest {
namespace {

using namespace LevelSounds;

// Keeps the order in which the audio system lists its plays. The tests below read the result as
// oldest first, so element 0 belongs to the first ball.
std::vector<AudioSystem::PlayRecord> PlaysOf(const AudioSystem& audio, const std::string& clip) {
    std::vector<AudioSystem::PlayRecord> out;
    for (const auto& p : audio.recentPlays())
        if (p.clip == clip) out.push_back(p);
    return out;
}

TEST(CupNote, RisesUpTheScaleAndStaysOnTheTopStep) {
    EXPECT_FLOAT_EQ(CupNotePitch(0), 1.0f);
    EXPECT_NEAR(CupNotePitch(1), 1.12246f, 1e-4);  // a whole tone
    EXPECT_NEAR(CupNotePitch(5), 2.0f, 1e-5);      // the octave
    // Five steps make an octave, so step 10 sits two octaves up at 4.0. Indices outside 0 to 10
    // clamp to the nearer end: 25 sounds like 10, and -1 like 0.
    for (int i = 1; i <= 10; ++i) EXPECT_GT(CupNotePitch(i), CupNotePitch(i - 1)) << i;
    EXPECT_FLOAT_EQ(CupNotePitch(10), 4.0f);
    EXPECT_FLOAT_EQ(CupNotePitch(25), CupNotePitch(10));
    EXPECT_FLOAT_EQ(CupNotePitch(-1), 1.0f);
}

TEST(Knock, VolumeFollowsTheImpactSpeed) {
    struct Case {
        float speed, volume;
    } cases[] = {
        {0.0f, 0.0f},
        {kKnockMinSpeed - 0.01f, 0.0f},
        {kKnockMinSpeed, kKnockMinVolume},
        {(kKnockMinSpeed + kKnockFullSpeed) / 2, (kKnockMinVolume + kKnockMaxVolume) / 2},
        {kKnockFullSpeed, kKnockMaxVolume},
        {40.0f, kKnockMaxVolume},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // The halfway speed gives the halfway volume, as on a straight line, but the threshold is a
    // jump from silence to kKnockMinVolume. A NaN speed has to come out as plain 0.
    for (const Case& c : cases) EXPECT_NEAR(KnockVolume(c.speed), c.volume, 1e-5) << c.speed;
}

TEST(Knock, BudgetAllowsAFewPerFrame) {
    KnockBudget budget;
    for (int i = 0; i < kKnocksPerFrame; ++i) EXPECT_TRUE(budget.Take(7));
    EXPECT_FALSE(budget.Take(7));
    EXPECT_TRUE(budget.Take(8)) << "a new frame starts afresh";
}

TEST_F(LevelTest, EachBallInACupPlaysAHigherNote) {
    BuildMain();
    Cup({0, 0, 0}, 4);
    // One after another, so each entry is its own.
    for (int i = 0; i < 4; ++i) {
        Ball({0, 1.5f, 0});
        StepUntil([&] { return gm_->TargetCupsAmount == i + 1; });
    }
    std::vector<AudioSystem::PlayRecord> notes = PlaysOf(*audio_, "Sound/DropInCup.ogg");
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_FLOAT_EQ(notes[0].pitch, 1.0f);
    for (size_t i = 1; i < notes.size(); ++i) {
        EXPECT_GT(notes[i].pitch, notes[i - 1].pitch) << i;
        // The step is the number of balls already counted: the first ball plays step 0, the fourth
        // step 3.
        EXPECT_FLOAT_EQ(notes[i].pitch, CupNotePitch(static_cast<int>(i)));
    }
}

TEST_F(LevelTest, AHarderLandingKnocksLouder) {
    BuildMain();
    Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 3});
    Ball({-4, 0.6f, 0});  // a short drop
    // The floor's top is y = 0 and a ball rests with its centre at 0.2, so the drops are 0.4 and
    // 3.8. These steps let the first ball land before the second exists, which puts the quieter
    // knock first.
    Step(60);
    Ball({4, 4.0f, 0});  // a long one
    Step(80);
    std::vector<AudioSystem::PlayRecord> knocks = PlaysOf(*audio_, "Sound/Knock.ogg");
    ASSERT_GE(knocks.size(), 2u);
    EXPECT_GT(knocks[1].volume, knocks[0].volume);
    EXPECT_LE(knocks[1].volume, kKnockMaxVolume);
}

TEST_F(LevelTest, ABallSettlingOnTheFloorIsSilent) {
    BuildMain();
    Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 3});
    // The ball's lowest point is 0.005 above the floor, so it touches down slower than
    // kKnockMinSpeed.
    Ball({0, 0.205f, 0});  // laid on the floor
    Step(60);
    EXPECT_EQ(knocks(), 0u);
}

TEST_F(LevelTest, ManyBallsLandingAtOnceKnockAFewTimesAFrame) {
    BuildMain();
    Box("Floor", {0, -0.1f, 0}, {30, 0.2f, 3});
    for (int i = 0; i < 10; ++i) Ball({-9.0f + 2.0f * static_cast<float>(i), 2.0f, 0});
    uint64_t most = 0;
    for (int i = 0; i < 80; ++i) {
        // knocks() is a running total, so the difference is one step's share. Equality below shows
        // that the cap is both reached and kept.
        uint64_t before = knocks();
        Step(1);  // one frame
        most = std::max(most, knocks() - before);
    }
    EXPECT_EQ(most, static_cast<uint64_t>(kKnocksPerFrame)) << "all ten land in the same step";
    EXPECT_GE(knocks(), static_cast<uint64_t>(kKnocksPerFrame));
}

}  // namespace
}  // namespace leveltest
