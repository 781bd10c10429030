// The solver on a small level, the level checker as a program (exit codes,
// a solution written and then replayed), and the headless demo through the
// game's own level sequence.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Demo.h"
#include "LevelCheck.h"
#include "../shared/LevelSample.h"

namespace fs = std::filesystem;
using namespace levelcheck;

namespace {

// The packaged assets with a levels folder of our own: the test levels, a
// list.json (t_pour unless a test writes another), and an empty solutions
// folder to write into.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cupdrop-levelcheck-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        assets_ = root_ / "assets";
        fs::create_directories(assets_ / "levels" / "solutions");
        for (const auto& e : fs::directory_iterator(CUPDROP_ASSET_DIR))
            if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), assets_ / e.path().filename());
        for (const auto& e : fs::directory_iterator(LEVELCHECK_TEST_LEVEL_DIR))
            fs::create_symlink(e.path(), assets_ / "levels" / e.path().filename());
        WriteList({"levels/t_pour"});
    }
    void TearDown() override { fs::remove_all(root_); }

    void WriteList(const std::vector<std::string>& levels) {
        std::ofstream out(assets_ / "levels" / "list.json");
        out << "{\"levels\": [";
        for (size_t i = 0; i < levels.size(); ++i) out << (i ? ", " : "") << '"' << levels[i] << '"';
        out << "]}\n";
    }
    void WriteSolution(const std::string& shortName, const std::string& text) {
        std::ofstream(assets_ / "levels" / "solutions" / (shortName + ".txt")) << text;
    }

    struct Ran {
        int code = -1;
        std::string out;  // standard output and error together
    };
    // The levelcheck program with these arguments (quoted for the shell).
    Ran Levelcheck(const std::string& args) {
        std::string cmd = std::string("'") + LEVELCHECK_EXE + "' " + args + " 2>&1";
        Ran r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    std::string AssetsArg() const { return "--assets '" + assets_.string() + "'"; }

    fs::path root_;
    fs::path assets_;
};

TEST_F(Overlay, TheSolverFindsAProgramThatIsThenReplayedToAWin) {
    if (testlevels::kSampled) GTEST_SKIP() << "hundreds of level runs: the normal build covers it";
    Ran solve = Levelcheck(AssetsArg() + " --solve t_pour --write");
    ASSERT_EQ(solve.code, 0) << solve.out;
    fs::path file = assets_ / "levels" / "solutions" / "t_pour.txt";
    ASSERT_TRUE(fs::exists(file)) << solve.out;
    std::vector<std::string> lines = ReadSolution(assets_, "levels/t_pour");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("drag {press} ", 0), 0u) << "the press target is found afresh at each replay: "
                                                           << lines.front();

    // The search goes through its programs in order and stops at the first
    // that wins from every start; the very first, a small turn, does not.
    int tries = 0;
    size_t after = solve.out.find(" after ");
    ASSERT_NE(after, std::string::npos) << solve.out;
    tries = std::atoi(solve.out.c_str() + after + 7);
    std::vector<Program> programs = SearchPrograms();
    ASSERT_GE(tries, 2) << "a small first turn pours nothing into t_pour's cup\n" << solve.out;
    ASSERT_LE(static_cast<size_t>(tries), programs.size());
    EXPECT_EQ(programs[static_cast<size_t>(tries) - 1].script, lines);
    EXPECT_FALSE(CleanWin(Play(assets_, "levels/t_pour", programs[0].script)));

    Ran check = Levelcheck(AssetsArg());
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("t_pour"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("1 level: 1 won, 1 won from every start, 1 losable"), std::string::npos) << check.out;
}

TEST_F(Overlay, TheProgramSaysWhenALevelIsNotWon) {
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    WriteSolution("t_pour", "wait 2\n");
    const Case cases[] = {
        // The level stays undecided: the check fails.
        {AssetsArg() + " t_pour", 1, "undecided"},
        // A level that cannot be built stops the search at once.
        {AssetsArg() + " --solve nowhere", 1, "nowhere: no winning program in 1 tries"},
        {AssetsArg() + " nowhere", 1, "solutions/nowhere.txt: cannot be read"},
        {"--bogus", 2, "levelcheck: unknown option --bogus"},
        {"--help", 0, "usage: levelcheck"},
    };
    for (const Case& c : cases) {
        Ran r = Levelcheck(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(Demo, PlaysEveryDesignedLevelThroughTheGameAndCountsTheCoins) {
    std::vector<std::string> list = ReadLevelList(CUPDROP_ASSET_DIR);
    // The first six under the sanitizers, where each level plays several times slower.
    if (testlevels::kSampled) list.resize(std::min<size_t>(list.size(), 6));
    std::ostringstream out;
    DemoReport report = RunDemo(CUPDROP_ASSET_DIR, testlevels::kSampled ? static_cast<int>(list.size()) : 0, out);
    ASSERT_EQ(report.levels.size(), list.size()) << out.str();
    EXPECT_TRUE(report.ok()) << out.str();
    int coins = 0;
    for (size_t i = 0; i < report.levels.size(); ++i) {
        const DemoLevel& l = report.levels[i];
        EXPECT_EQ(l.number, static_cast<int>(i) + 1);
        EXPECT_EQ(l.templateName, list[i]) << "the game's own sequence plays the designed levels in order";
        EXPECT_TRUE(CleanWin(l.outcome)) << l.templateName;
        EXPECT_GE(l.coinsEarned, 0);
        coins += l.coinsEarned;
        EXPECT_EQ(l.coins, coins) << "a new player starts with no coins and keeps what each level brings";
    }
    std::string text = out.str();
    EXPECT_NE(text.find("level  1  level01    won"), std::string::npos) << text;
    std::string all = std::to_string(list.size());
    EXPECT_NE(text.find(all + " of " + all + " levels won"), std::string::npos) << text;
    EXPECT_GT(coins, 0) << "the level-complete screen pays for a won level";
}

TEST_F(Overlay, TheDemoStopsAtALevelItDoesNotWin) {
    WriteList({"levels/t_pour", "levels/t_pour"});
    WriteSolution("t_pour", "wait 2\n");
    std::ostringstream out;
    DemoReport report = RunDemo(assets_, 0, out);
    ASSERT_EQ(report.levels.size(), 1u) << out.str();
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.levels[0].outcome.result, Result::Undecided);
    EXPECT_NE(out.str().find("0 of 2 levels won"), std::string::npos) << out.str();

    Ran r = Levelcheck(AssetsArg() + " --demo");
    EXPECT_EQ(r.code, 1) << r.out;
}

// The forgiveness measure plays every variant and keeps the starts' verdict
// apart from the wider drags: a solution that wins is held, one that pours
// the wrong way wins none.
TEST_F(Overlay, ForgivenessCountsTheVariantsThatStillWin) {
    if (testlevels::kSampled) GTEST_SKIP() << "hundreds of level runs: the normal build covers it";
    const std::vector<std::string> right = {"drag {press} 0.6 0 0.5", "wait 10"};
    Forgiveness good = Measure(assets_, "levels/t_pour", right);
    ASSERT_EQ(good.tried, static_cast<int>(ForgivenessVariants().size()));
    EXPECT_GT(ForgivenessVariants().size(), StartVariants().size()) << "wider drags than the starts";
    EXPECT_TRUE(good.held) << good.missedFrom;
    EXPECT_GE(good.won, static_cast<int>(StartVariants().size()));
    EXPECT_LE(good.won, good.tried);
    EXPECT_GT(good.winTime, 0);
    EXPECT_GE(good.latestWin, good.winTime);

    Forgiveness wrong = Measure(assets_, "levels/t_pour", {"drag {press} -0.6 0 0.5", "wait 10"});
    EXPECT_EQ(wrong.won, 0);
    EXPECT_FALSE(wrong.held);
    EXPECT_NE(wrong.missedFrom.find("lost"), std::string::npos) << wrong.missedFrom;
    EXPECT_EQ(wrong.winTime, -1);
}

// A ball left on a shelf is a jam with every skin; a level that is won (or
// lost) is not. The checker says so and fails.
TEST_F(Overlay, AJamIsFoundWithEverySkinPair) {
    WriteList({"levels/t_pour", "levels/t_jam"});
    WriteSolution("t_pour", "drag {press} 0.6 0 0.5\nwait 10\n");
    WriteSolution("t_jam", "drag {press} 0.6 0 0.5\nwait 4\n");
    std::vector<std::pair<uint32_t, uint32_t>> pairs = SkinPairs(assets_);
    ASSERT_GE(pairs.size(), 4u) << "the shop has character and pin skins";
    EXPECT_EQ(pairs.front(), std::make_pair(1001u, 2001u)) << "a new player's pair first";
    // One pair of each kind of skin is enough to tell a jam from a win.
    std::vector<std::pair<uint32_t, uint32_t>> some = {pairs.front(), pairs.back()};
    std::vector<Jam> jams = Jams(assets_, "levels/t_jam", ReadSolution(assets_, "levels/t_jam"), some);
    ASSERT_EQ(jams.size(), 2u);
    EXPECT_EQ(jams[1].playerSkin, pairs.back().first);
    EXPECT_EQ(jams[1].outcome.result, Result::Undecided);
    EXPECT_TRUE(jams[1].outcome.atRest);
    EXPECT_TRUE(Jams(assets_, "levels/t_pour", ReadSolution(assets_, "levels/t_pour"), some).empty());
}

// Checked in parallel processes, the reports are those of one process, in
// the order asked for.
TEST_F(Overlay, LevelsCheckedInParallelReportAsInOne) {
    if (testlevels::kSampled) GTEST_SKIP() << "hundreds of level runs: the normal build covers it";
    WriteSolution("t_pour", "drag {press} 0.6 0 0.5\nwait 10\n");
    WriteSolution("t_jam", "drag {press} 0.6 0 0.5\nwait 4\n");
    const std::vector<std::string> levels = {"levels/t_jam", "levels/t_pour", "levels/t_jam"};
    std::vector<LevelReport> one = CheckLevels(assets_, levels, false, 1);
    std::vector<LevelReport> three = CheckLevels(assets_, levels, false, 3);
    ASSERT_EQ(three.size(), 3u);
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(three[i].level, levels[i]);
        EXPECT_EQ(three[i].line, one[i].line);
        EXPECT_EQ(three[i].forgiveness.won, one[i].forgiveness.won);
        EXPECT_EQ(three[i].ok(), one[i].ok());
    }
    EXPECT_TRUE(three[1].ok()) << three[1].line;
    EXPECT_FALSE(three[0].won) << three[0].line;
    EXPECT_NE(three[0].line.find("at rest"), std::string::npos) << three[0].line;
    std::string table = CurveTable(three, true);
    EXPECT_NE(table.find("| t_pour | 2 | 1 | 1 |"), std::string::npos) << table;

    Ran r = Levelcheck(AssetsArg() + " --jobs 2 --curve '" + (root_ / "curve.md").string() + "' t_pour");
    EXPECT_EQ(r.code, 0) << r.out;
    std::ifstream curve(root_ / "curve.md");
    std::string text((std::istreambuf_iterator<char>(curve)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("| t_pour |"), std::string::npos) << text;
}

}  // namespace
