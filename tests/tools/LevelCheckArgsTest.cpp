// The level checker's command line, level names, and the level list and
// solution files it reads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LevelCheck.h"

namespace fs = std::filesystem;
using namespace levelcheck;

namespace {

using Args = std::vector<std::string>;

// The second argument is the assets folder used unless --assets names another. Each call returns
// fresh Options, so nothing carries over from one block to the next.
TEST(LevelCheckArgs, ReadsEachWayOfRunningIt) {
    Options o = ParseArgs({}, "/packaged");
    EXPECT_EQ(o.assets, "/packaged");
    EXPECT_TRUE(o.levels.empty());
    EXPECT_FALSE(o.demo);

    // Names and options may be mixed, and the names are kept as typed: level01 gains no levels/
    // prefix here.
    o = ParseArgs({"level01", "levels/level02", "--assets", "/else"}, "/packaged");
    EXPECT_EQ(o.levels, (Args{"level01", "levels/level02"}));
    EXPECT_EQ(o.assets, "/else");

    o = ParseArgs({"--solve", "level03", "--write"}, "/packaged");
    EXPECT_EQ(o.solve, "level03");
    EXPECT_TRUE(o.write);

    o = ParseArgs({"--demo"}, "/packaged");
    EXPECT_TRUE(o.demo);
    // A count of 0 stands for no limit, so an explicit "--count 0" has to be refused, as the cases
    // below check.
    EXPECT_EQ(o.count, 0) << "every designed level";
    EXPECT_EQ(ParseArgs({"--demo", "--count", "3"}, "/p").count, 3);

    o = ParseArgs({"--shots", "/tmp/pics", "level04"}, "/packaged");
    EXPECT_EQ(o.shots, "/tmp/pics");
    EXPECT_EQ(o.levels, Args{"level04"});

    EXPECT_TRUE(ParseArgs({"--help"}, "/p").help);
}

// A command line that must be refused, and a fragment that its error message must contain.
struct BadArgs {
    Args args;
    const char* says;
};

TEST(LevelCheckArgs, RefusesWhatCannotBeMeant) {
    // An option cannot serve as another option's value: "--solve --write" lacks a level, and
    // "--count -2" lacks a number. "0" and "3x" are taken as values and then refused by name.
    // 99999999999 does not fit a 32-bit int and must be refused, not wrapped.
    const BadArgs cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--assets"}, "--assets needs a folder"},
        {{"--solve"}, "--solve needs a level"},
        {{"--solve", "--write"}, "--solve needs a level"},
        {{"--solve", "a", "--solve", "b"}, "--solve takes one level"},
        {{"--solve", "a", "b"}, "--solve takes one level and no others"},
        {{"--write", "a"}, "--write goes with --solve"},
        {{"--count", "3"}, "--count goes with --demo"},
        {{"--demo", "--count"}, "--count needs a number"},
        {{"--demo", "--count", "0"}, "from 1 up, not 0"},
        {{"--demo", "--count", "-2"}, "--count needs a number"},
        {{"--demo", "--count", "3x"}, "from 1 up, not 3x"},
        {{"--demo", "--count", "99999999999"}, "from 1 up"},
        {{"--demo", "level01"}, "--demo plays the designed levels in order"},
        {{"--demo", "--solve", "a"}, "--demo plays the designed levels in order"},
        {{"--shots", "d", "--solve", "a"}, "--shots and --solve go separately"},
        {{"--shots"}, "--shots needs a folder"},
    };
    for (const BadArgs& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        try {
            // Only a UsageError counts as a refusal. Any other exception leaves the loop and fails
            // the test with the later cases untried.
            ParseArgs(c.args, "/p");
            ADD_FAILURE() << joined << "was accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << joined << "said: " << e.what();
        }
    }
}

// A bare name gains the levels/ folder, a .json ending is dropped, and a name that already has a
// folder keeps it.
TEST(LevelCheckNames, AcceptEveryWayOfNamingALevel) {
    const std::pair<const char*, const char*> names[] = {
        {"level01", "levels/level01"},
        {"level01.json", "levels/level01"},
        {"levels/level01", "levels/level01"},
        {"levels/level01.json", "levels/level01"},
        {"other/t_pour", "other/t_pour"},
    };
    for (const auto& [given, templateName] : names) EXPECT_EQ(TemplateName(given), templateName) << given;
    EXPECT_EQ(ShortName("levels/level07"), "level07");
    EXPECT_EQ(ShortName("level07"), "level07");
    // Solutions and pictures stay in their folders whatever the level is called.
    EXPECT_EQ(SolutionPath("/a", "levels/../../x"), fs::path("/a/levels/solutions/x.txt"));
    // The picture's name sets the level number apart, level07 giving level_07, while t_pour stays
    // as it is.
    EXPECT_EQ(ShotPath("/s", "levels/level07"), fs::path("/s/level_07.png"));
    EXPECT_EQ(ShotPath("/s", "levels/t_pour"), fs::path("/s/t_pour.png"));
}

TEST(LevelCheckNames, APictureIsTakenAfterTheFirstDrag) {
    // The script is cut after its first drag, so "wait 10" goes, and a short wait and the
    // screenshot take its place. The quotes keep a path with a space in one piece.
    EXPECT_EQ(ShotScript({"wait 1", "drag {press} 0.5 0 1", "wait 10"}, "/s/a b.png"),
              (Args{"wait 1", "drag {press} 0.5 0 1", "wait 0.7", "screenshot \"/s/a b.png\""}));
    // Every {press} in the line is replaced, not just the first.
    EXPECT_EQ(FillPress("drag {press} 1 0 {press}", "/L/B"), "drag /L/B 1 0 /L/B");
}

class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char tmpl[] = "/tmp/cupdrop-levelfiles-XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directories(root_ / "levels" / "solutions");
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next read. Writing again replaces the old contents.
        std::ofstream(root_ / relative) << text;
    }
    std::string ListError() {
        try {
            ReadLevelList(root_);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    fs::path root_;
};

TEST_F(LevelFiles, AListIsReadInOrderAndABrokenOneNamesItsFault) {
    // This must come before the first Write, while SetUp has made the folders but no list.
    EXPECT_NE(ListError().find("list.json: cannot be read"), std::string::npos);
    // Positions in the messages count from 0, so the 3 after "levels/a" is levels[1].
    const std::pair<const char*, const char*> bad[] = {
        {"{\"levels\": [", "not JSON"},
        {"[\"levels/a\"]", "needs a \"levels\" array"},
        {"{\"levels\": \"levels/a\"}", "needs a \"levels\" array"},
        {"{\"levels\": [\"levels/a\", 3]}", "levels[1] is not a level name"},
        {"{\"levels\": [\"\"]}", "levels[0] is not a level name"},
        {"{\"levels\": []}", "the list is empty"},
    };
    for (const auto& [text, says] : bad) {
        Write("levels/list.json", text);
        std::string error = ListError();
        EXPECT_NE(error.find(says), std::string::npos) << text << " said: " << error;
        EXPECT_NE(error.find((root_ / "levels" / "list.json").string()), std::string::npos) << "names the file";
    }
    // The names are out of alphabetical order to show that the list is not sorted.
    Write("levels/list.json", "{\"levels\": [\"levels/b\", \"levels/a\"]}");
    EXPECT_EQ(ReadLevelList(root_), (Args{"levels/b", "levels/a"}));
}

TEST_F(LevelFiles, ASolutionKeepsItsCommandsAndNothingElse) {
    EXPECT_THROW(ReadSolution(root_, "levels/none"), std::runtime_error);
    // Notes, empty lines and lines of blanks are all dropped, which leaves no command, and that is
    // an error.
    Write("levels/solutions/empty.txt", "# only a note\n\n   \t\n");
    try {
        ReadSolution(root_, "levels/empty");
        ADD_FAILURE() << "a solution without commands was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("holds no command"), std::string::npos) << e.what();
    }
    // Line ends are mixed and the drag is padded: the carriage returns and outer spaces go, the
    // inner spaces stay, and two commands remain.
    Write("levels/solutions/good.txt", "# pour left\r\n  drag {press} -0.6 0 1  \r\n\nwait 10\n");
    EXPECT_EQ(ReadSolution(root_, "levels/good"), (Args{"drag {press} -0.6 0 1", "wait 10"}));
    EXPECT_EQ(SolutionText({"drag {press} 1 0 1", "wait 10"}), "drag {press} 1 0 1\nwait 10\n");
}

}  // namespace
