/*
 * Feeds small command scripts to the automation driver as text streams and checks the JSON it
 * writes back, one line per command. The tests cover a full run up to quit, the stop at a bad
 * line, the captured log and the splitting of quoted words. Logging is process-wide, so the log
 * test clears captured lines before it adds its own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Parses each output line on its own; a line that is not JSON throws and so fails the test.
std::vector<Json> Lines(const std::string& out) {
    std::vector<Json> v;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) v.push_back(Json::parse(line));
    return v;
}

TEST(AutomationDriver, AnswersOneJsonLinePerCommand) {
    Log::Init(true);
    Engine engine(true);
    engine.scene().CreateGameObject("Canvas");
    AutomationDriver driver(engine);
    std::istringstream script("# comment\n\nframes 3\nstep 5\nwait 0.5\nfind /Canvas\nfind /Nope\ndump /Canvas\nquit\nframes 1\n");
    std::ostringstream out;
    EXPECT_EQ(driver.Run(script, out), 0);
    auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 7u) << out.str();
    EXPECT_EQ(lines[0]["line"], 3);
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["steps"], 5);
    // 3 frames at 1/60 s, 5 steps at 0.02 s and the wait: 0.05 + 0.1 + 0.5 = 0.65 s.
    EXPECT_NEAR(lines[2]["time"].get<double>(), 3 / 60.0 + 5 * 0.02 + 0.5, 1e-3);
    EXPECT_EQ(lines[3]["found"], true);
    // A find without a match is a normal answer and the run goes on, whereas dump on a missing
    // object is an error.
    EXPECT_EQ(lines[4]["found"], false);
    EXPECT_EQ(lines[5]["object"]["name"], "Canvas");
    EXPECT_EQ(lines[6]["cmd"], "quit");
}

struct BadLine {
    const char* line;
    const char* error;
};
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line; }
class AutomationDriverBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(AutomationDriverBad, StopsWithAnErrorNamingTheLine) {
    Engine engine(true);
    AutomationDriver driver(engine);
    std::istringstream script(std::string("frames 1\n") + GetParam().line + "\nframes 1\n");
    std::ostringstream out;
    EXPECT_NE(driver.Run(script, out), 0);
    auto lines = Lines(out.str());
    // One answer for the good first line and one for the bad line; the third line must not run.
    ASSERT_EQ(lines.size(), 2u) << "the run stops at the bad line";
    EXPECT_EQ(lines[1]["ok"], false);
    EXPECT_EQ(lines[1]["line"], 2);
    std::string err = lines[1]["error"];
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Lines, AutomationDriverBad,
                         ::testing::Values(BadLine{"jump 3", "unknown command"}, BadLine{"frames x", "bad frame count"},
                                           BadLine{"frames", "usage: frames N"}, BadLine{"step -2", "negative"},
                                           BadLine{"wait nan", "bad seconds"}, BadLine{"dump /Nope", "no object"},
                                           BadLine{"find \"/A", "unterminated quote"}));

TEST(AutomationDriver, LogReturnsLinesSinceLastCall) {
    Log::Init(true);
    Engine engine(true);
    AutomationDriver driver(engine);
    // Drops what was logged while the engine and driver were set up, so that "first" is the only
    // line left.
    Log::ClearCaptured();
    spdlog::info("first");
    std::istringstream script("log\nlog\n");
    std::ostringstream out;
    driver.Run(script, out);
    auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["lines"], Json::array({"info: first"}));
    EXPECT_EQ(lines[1]["lines"], Json::array());
}

// Quotes keep the space inside a word and are removed, and an escaped quote stays as a plain one,
// giving four words.
TEST(AutomationDriver, QuotedWordsKeepSpaces) {
    auto w = AutomationDriver::Split(R"(find "/Game Manager" x "a \"q\"")");
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], "/Game Manager");
    EXPECT_EQ(w[3], "a \"q\"");
}

}  // namespace
