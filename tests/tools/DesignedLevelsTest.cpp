// Every designed level, played headless through the real game: its recorded
// solution wins it cleanly and the same way on every run, and a careless
// player can lose it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelCheck.h"

using namespace levelcheck;

namespace {

std::vector<std::string> DesignedLevels() {
    std::vector<std::string> all;
    try {
        all = ReadLevelList(CUPDROP_ASSET_DIR);
    } catch (const std::exception&) {
        return {};  // TheListNamesLevelsWithSolutions says why
    }
#ifdef LEVELCHECK_SAMPLE_LEVELS
    // Under the sanitizers the levels run several times slower and share
    // every code path, so a spread of them (each kind of piece, the last
    // level) is replayed; the normal build replays them all.
    std::vector<std::string> some;
    for (size_t i = 0; i < all.size(); ++i)
        if (i % 4 == 0 || i + 1 == all.size()) some.push_back(all[i]);
    return some;
#else
    return all;
#endif
}

TEST(DesignedLevels, TheListNamesLevelsWithSolutions) {
    std::vector<std::string> all = ReadLevelList(CUPDROP_ASSET_DIR);
    EXPECT_GE(all.size(), 9u) << "the random part after the designed levels needs at least nine";
    for (const std::string& level : all) EXPECT_NO_THROW(ReadSolution(CUPDROP_ASSET_DIR, level)) << level;
}

class DesignedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(DesignedLevel, IsWonByItsSolutionTheSameWayEveryTime) {
    const std::string& level = GetParam();
    std::vector<std::string> solution = ReadSolution(CUPDROP_ASSET_DIR, level);
    Outcome first = Play(CUPDROP_ASSET_DIR, level, solution);
    ASSERT_TRUE(CleanWin(first)) << FormatLine(level, first, std::nullopt);
    EXPECT_EQ(first.cupEntries, first.balls) << "every ball ends in a cup, once";
    if (first.hadKey) {
        EXPECT_EQ(first.keys, 1) << "a level's key lies where its balls pass";
    }

    Outcome second = Play(CUPDROP_ASSET_DIR, level, solution);
    EXPECT_EQ(second.resultTime, first.resultTime);
    EXPECT_EQ(second.ballPositions, first.ballPositions);
    EXPECT_TRUE(second == first) << "second run: " << FormatLine(level, second, std::nullopt);
}

TEST_P(DesignedLevel, IsWonFromEveryStartAPlayerMightMake) {
    const std::string& level = GetParam();
    auto miss = FirstMiss(CUPDROP_ASSET_DIR, level, ReadSolution(CUPDROP_ASSET_DIR, level));
    EXPECT_FALSE(miss.has_value()) << level << " " << miss->start.what << ": "
                                   << FormatLine(level, miss->outcome, std::nullopt);
}

TEST_P(DesignedLevel, CanBeLostByACarelessPlayer) {
    auto losing = FirstLosing(CUPDROP_ASSET_DIR, GetParam());
    EXPECT_TRUE(losing.has_value()) << "no careless program loses " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Designed, DesignedLevel, ::testing::ValuesIn(DesignedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return ShortName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DesignedLevel);

}  // namespace
