// Every designed level, played headless through the real game: its recorded
// solution wins it cleanly and the same way on every run, and a careless
// player can lose it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "../shared/LevelSample.h"

using namespace levelcheck;

namespace {

std::vector<std::string> DesignedLevels() {
    std::vector<std::string> all;
    try {
        all = ReadLevelList(CUPDROP_ASSET_DIR);
    } catch (const std::exception&) {
        return {};  // TheListNamesLevelsWithSolutions says why
    }
    // Every twentieth under the sanitizers: level 1, the first with three
    // containers, one that combines the kinds of piece, and the last.
    return testlevels::Sweep(all, 20);
}

// The drawn side walls of a level's lathe cups, in the level's plane: each a
// quadrilateral between the lathe profile's outer line and that line moved
// inwards by the wall's thickness.
using Point = std::array<double, 2>;
using Quad = std::array<Point, 4>;

std::vector<Quad> DrawnCupWalls(const std::string& templateName) {
    std::ifstream in(std::string(CUPDROP_ASSET_DIR) + "/" + templateName + ".json");
    nlohmann::json level = nlohmann::json::parse(in);
    std::vector<Quad> walls;
    for (const auto& cup : level.value("children", nlohmann::json::array())) {
        const auto& pos = cup["transform"]["position"];
        for (const auto& part : cup.value("children", nlohmann::json::array())) {
            for (const auto& c : part.value("components", nlohmann::json::array())) {
                if (c.value("type", "") != "MeshFilter" || c.value("shape", "") != "lathe") continue;
                const auto& prof = c["profile"];
                double x0 = prof[0][0], y0 = prof[0][1], x1 = prof[1][0], y1 = prof[1][1];
                double t = c.value("wallThickness", 0.0);
                double len = std::hypot(x1 - x0, y1 - y0);
                double nx = (y1 - y0) / len, ny = -(x1 - x0) / len;  // outwards, for the right wall
                for (double side : {-1.0, 1.0}) {
                    auto at = [&](double x, double y) { return Point{pos[0].get<double>() + side * x, pos[1].get<double>() + y}; };
                    walls.push_back({at(x0, y0), at(x1, y1), at(x1 - nx * t, y1 - ny * t), at(x0 - nx * t, y0 - ny * t)});
                }
            }
        }
    }
    return walls;
}

// Distance from p to a convex quadrilateral; 0 inside it.
double DistanceTo(const Quad& q, Point p) {
    bool inside = true;
    double best = 1e9, turn = 0;
    for (int i = 0; i < 4; ++i) {
        Point a = q[i], b = q[(i + 1) % 4];
        double ex = b[0] - a[0], ey = b[1] - a[1];
        double cross = ex * (p[1] - a[1]) - ey * (p[0] - a[0]);
        if (i == 0) turn = cross;
        if (cross * turn < 0) inside = false;
        double u = std::clamp(((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        best = std::min(best, std::hypot(p[0] - a[0] - u * ex, p[1] - a[1] - u * ey));
    }
    return inside ? 0 : best;
}

// What sets a designed level's look apart: the colours of its own balls, and
// those of its fixed pieces (planks, posts, funnels, pegs: the solid boxes
// that are drawn and belong to no container or cup).
struct Look {
    std::set<std::string> balls, pieces;
};

Look LookOf(const std::string& templateName) {
    std::ifstream in(std::string(CUPDROP_ASSET_DIR) + "/" + templateName + ".json");
    nlohmann::json level = nlohmann::json::parse(in);
    Look look;
    for (const auto& o : level.value("children", nlohmann::json::array())) {
        std::string colour;
        bool solidBox = false;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "MeshRenderer") colour = c["materials"][0].value("color", "");
            if (c.value("type", "") == "BoxCollider" && !c.value("isTrigger", false)) solidBox = true;
        }
        if (o.value("tag", "") == "Ball") look.balls.insert(colour);
        else if (solidBox && !colour.empty()) look.pieces.insert(colour);
    }
    return look;
}

TEST(DesignedLevels, TheListNamesLevelsWithSolutions) {
    std::vector<std::string> all = ReadLevelList(CUPDROP_ASSET_DIR);
    EXPECT_GE(all.size(), 9u) << "the random part after the designed levels needs at least nine";
    for (const std::string& level : all) EXPECT_NO_THROW(ReadSolution(CUPDROP_ASSET_DIR, level)) << level;
}

TEST(DesignedLevels, NeighboursInTheSequenceLookDifferent) {
    std::vector<std::string> all = ReadLevelList(CUPDROP_ASSET_DIR);
    for (size_t i = 1; i < all.size(); ++i) {
        Look before = LookOf(all[i - 1]), now = LookOf(all[i]);
        ASSERT_FALSE(now.balls.empty()) << all[i];
        EXPECT_NE(now.balls, before.balls) << all[i] << " has the ball colours of " << all[i - 1];
        EXPECT_NE(now.pieces, before.pieces) << all[i] << " has the piece colours of " << all[i - 1];
    }
}

// The piece kinds of a level template: the behaviours its objects carry, and a key.
std::set<std::string> KindsOf(const std::string& templateName, int* balls = nullptr, int* containers = nullptr) {
    std::ifstream in(std::string(CUPDROP_ASSET_DIR) + "/" + templateName + ".json");
    nlohmann::json level = nlohmann::json::parse(in);
    std::set<std::string> kinds;
    int b = 0, c = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (o.value("tag", "") == "Key") kinds.insert("Key");
        c += o.value("tag", "") == "Player";
        for (const auto& comp : o.value("components", nlohmann::json::array())) {
            std::string t = comp.value("type", "");
            if (t == "BucketsManager" || t == "OperateManager" || t == "TargetCupManager" || t == "SimpleCupTarget" ||
                t == "Tansporter" || t == "CapAphla" || t == "BallsController")
                kinds.insert(t);
            b += t == "BallsController";
            c += t == "BucketsManager";
        }
        for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
    };
    walk(level);
    if (balls) *balls = b;
    if (containers) *containers = c;
    return kinds;
}

// Every piece kind a level can have appears, each brought in by a level of
// its own (no level brings two new kinds), and the set grows to many balls
// and three containers.
TEST(DesignedLevels, EveryPieceKindIsIntroducedAloneThenCombined) {
    std::vector<std::string> all = ReadLevelList(CUPDROP_ASSET_DIR);
    std::set<std::string> seen;
    std::map<std::string, int> uses;
    int mostBalls = 0, mostContainers = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        int balls = 0, containers = 0;
        std::set<std::string> kinds = KindsOf(all[i], &balls, &containers);
        std::vector<std::string> fresh;
        for (const std::string& k : kinds) {
            ++uses[k];
            if (seen.insert(k).second) fresh.push_back(k);
        }
        if (i > 0) {
            EXPECT_LE(fresh.size(), 1u) << all[i] << " brings in more than one new kind of piece";
        }
        mostBalls = std::max(mostBalls, balls);
        mostContainers = std::max(mostContainers, containers);
    }
    for (const char* kind : {"BucketsManager", "OperateManager", "TargetCupManager", "SimpleCupTarget", "Tansporter",
                             "CapAphla", "BallsController", "Key"})
        EXPECT_GE(uses[kind], 3) << kind << " is taught, then combined in later levels";
    EXPECT_GE(mostBalls, 20);
    EXPECT_GE(mostContainers, 3);
}

// Skins stand in for the containers and balls, and a run with another skin
// goes its own way: with any skin a level is won or lost, never left with the
// balls stuck and nothing decided. Each level plays the new player's pair and
// four more of the shop's pairs, taken in turn along the levels, so that every
// pair plays on some level (in the sanitizer build, on the levels it sweeps);
// `levelcheck --skins` plays every pair on every level.
std::vector<std::pair<uint32_t, uint32_t>> SkinsFor(const std::string& level) {
    static const std::vector<std::pair<uint32_t, uint32_t>> all = SkinPairs(CUPDROP_ASSET_DIR);
    static const std::vector<std::string> levels = DesignedLevels();
    constexpr size_t kMore = 4;
    std::vector<std::pair<uint32_t, uint32_t>> out;
    if (all.empty()) return out;
    out.push_back(all.front());
    const size_t at = static_cast<size_t>(std::find(levels.begin(), levels.end(), level) - levels.begin());
    for (size_t j = 0; j < kMore && all.size() > 1; ++j) out.push_back(all[1 + (at * kMore + j) % (all.size() - 1)]);
    return out;
}

class DesignedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(DesignedLevel, IsNeverLeftUndecidedWithAnySkin) {
    const std::string& level = GetParam();
    const std::vector<std::pair<uint32_t, uint32_t>> pairs = SkinsFor(level);
    ASSERT_GE(pairs.size(), 2u);
    for (const Jam& jam : Jams(CUPDROP_ASSET_DIR, level, ReadSolution(CUPDROP_ASSET_DIR, level), pairs))
        ADD_FAILURE() << level << " with skins " << jam.playerSkin << "/" << jam.pinSkin << ": "
                      << FormatLine(level, jam.outcome, std::nullopt);
}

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

// The walls balls meet follow the drawn cup: after a winning pour no ball
// overlaps a drawn cup wall (a little give for contact).
TEST_P(DesignedLevel, BallsEndOutsideTheDrawnCupWalls) {
    const std::string& level = GetParam();
    std::vector<Quad> walls = DrawnCupWalls(level);
    ASSERT_FALSE(walls.empty()) << level << " has no lathe cup";
    Outcome o = Play(CUPDROP_ASSET_DIR, level, ReadSolution(CUPDROP_ASSET_DIR, level));
    constexpr double kBallRadius = 0.22;  // the level's balls and every ball skin
    constexpr double kGive = 0.03;
    for (size_t i = 0; i + 2 < o.ballPositions.size(); i += 3) {
        Point p{o.ballPositions[i], o.ballPositions[i + 1]};
        for (const Quad& w : walls)
            EXPECT_GE(DistanceTo(w, p), kBallRadius - kGive)
                << level << ": ball at (" << p[0] << ", " << p[1] << ") pokes through the cup wall near ("
                << w[0][0] << ", " << w[0][1] << ")";
    }
}

TEST_P(DesignedLevel, CanBeLostByACarelessPlayer) {
    auto losing = FirstLosing(CUPDROP_ASSET_DIR, GetParam());
    EXPECT_TRUE(losing.has_value()) << "no careless program loses " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Designed, DesignedLevel, ::testing::ValuesIn(DesignedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return ShortName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DesignedLevel);

}  // namespace
