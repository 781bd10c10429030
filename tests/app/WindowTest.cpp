// The game where a player meets it: a real window on an X server (Xvfb),
// read back from the server and compared with the game's own screenshot of
// the same frame; and a display that is not there, which must stop the game
// with one clear line instead of letting it run unseen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Bitmap.h"

namespace windowtest {
namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    char tmpl[] = "/tmp/cupdrop-window-XXXXXX";
    return fs::path(mkdtemp(tmpl));
}

bool OnPath(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Pixels whose channels differ by more than tolerance.
int CountDiffering(const engine::Bitmap& a, const engine::Bitmap& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

// Colours on a coarse grid: a blank or flat picture has one or two.
size_t CoarseColours(const engine::Bitmap& img) {
    std::set<uint32_t> seen;
    for (int y = 0; y < img.height; y += 8)
        for (int x = 0; x < img.width; x += 8) {
            const uint8_t* p = img.Pixel(x, y);
            seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    return seen.size();
}

struct WindowSize {
    int width, height;
};
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class RealWindow : public ::testing::TestWithParam<WindowSize> {};

#ifdef XWINDOW_CAPTURE_EXE
TEST_P(RealWindow, ShowsTheFrameTheGameDrew) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const WindowSize size = GetParam();
    fs::path dir = TempDir();
    std::string window = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::string screen = std::to_string(size.width + 100) + "x" + std::to_string(size.height + 100) + "x24";
    std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 " +
                      screen + "' '" CUPDROP_TEST_SOURCE_DIR "/window_capture.sh' '" CUPDROP_EXE
                      "' '" XWINDOW_CAPTURE_EXE "' '" +
                      dir.string() + "' --window " + window + " > '" + (dir / "run.txt").string() + "' 2>&1";
    ASSERT_EQ(ExitCode(std::system(cmd.c_str())), 0) << cmd << "\n" << ReadFile(dir / "run.txt");

    std::optional<engine::Bitmap> game = engine::Bitmap::Load((dir / "game.png").string());
    std::optional<engine::Bitmap> shown = engine::Bitmap::Load((dir / "window.png").string());
    ASSERT_TRUE(game && shown);
    ASSERT_EQ(shown->width, size.width);
    ASSERT_EQ(shown->height, size.height);
    ASSERT_EQ(game->width, shown->width);
    ASSERT_EQ(game->height, shown->height);
    // The play screen has a level, buttons and text: many colours.
    EXPECT_GT(CoarseColours(*game), 40u);
    EXPECT_GT(CoarseColours(*shown), 40u) << "the window shows a flat picture";
    EXPECT_LE(CountDiffering(*game, *shown, 3), shown->width * shown->height / 200)
        << "the window does not show the game's frame; see " << dir;
    std::string answers = ReadFile(dir / "answers.jsonl");
    EXPECT_NE(answers.find("frames reach the window"), std::string::npos) << answers;
    EXPECT_EQ(answers.find("could not be shown"), std::string::npos) << answers;
    fs::remove_all(dir);
}
#endif

INSTANTIATE_TEST_SUITE_P(Sizes, RealWindow, ::testing::Values(WindowSize{540, 960}, WindowSize{1080, 2340}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

struct MissingDisplay {
    const char* name;
    const char* env;       // what the game is started with
    const char* mentions;  // what its one line must name
};

void PrintTo(const MissingDisplay& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public ::testing::TestWithParam<MissingDisplay> {};

TEST_P(NoDisplay, TheGameSaysSoAndStops) {
    const MissingDisplay c = GetParam();
    fs::path dir = TempDir();
    fs::path err = dir / "stderr.txt";
    // timeout: a game that runs on unseen would hang the test otherwise. (The
    // sanitizers' list of suppressed leaks is not the game's to print.)
    std::string cmd = std::string("env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY LSAN_OPTIONS=print_suppressions=0 ") + c.env +
                      " SDL_AUDIODRIVER=dummy timeout 30 '" CUPDROP_EXE "' --data-dir '" + (dir / "data").string() +
                      "' > /dev/null 2> '" + err.string() + "'";
    EXPECT_EQ(ExitCode(std::system(cmd.c_str())), 3) << cmd;
    std::vector<std::string> lines = Lines(ReadFile(err));
    ASSERT_EQ(lines.size(), 1u) << ReadFile(err);
    EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
    // Nothing was started: no progress written for a game nobody saw.
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(MissingDisplay{"NoServerAtTheNamedDisplay", "DISPLAY=:987", "DISPLAY=:987"},
                      MissingDisplay{"NoDisplayNamed", "", "neither DISPLAY nor WAYLAND_DISPLAY"},
                      MissingDisplay{"WaylandSocketMissing", "WAYLAND_DISPLAY=cupdrop-none XDG_RUNTIME_DIR=/tmp",
                                     "WAYLAND_DISPLAY=cupdrop-none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoDisplay, HeadlessStillRunsWithABadDisplay) {
    fs::path dir = TempDir();
    std::string cmd = "env -u SDL_VIDEODRIVER DISPLAY=:987 SDL_AUDIODRIVER=dummy timeout 30 '" CUPDROP_EXE
                      "' --headless --run-seconds 0.5 --data-dir '" +
                      (dir / "data").string() + "' > /dev/null 2>&1";
    EXPECT_EQ(ExitCode(std::system(cmd.c_str())), 0) << cmd;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace windowtest
