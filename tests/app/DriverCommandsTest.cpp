// The game's driver commands on a real game set-up, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/core/Scene.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Four toggles: one in the open, one under an overlay, one hidden, one disabled.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Open", "transform": {"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false}]},
    {"name": "Covered", "transform": {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false}]},
    {"name": "Hidden", "active": false, "transform": {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false}]},
    {"name": "Disabled", "transform": {"type": "RectTransform", "anchoredPosition": [0, -500], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "interactable": false}]},
    {"name": "Overlay", "transform": {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [400, 200]},
     "components": [{"type": "Image", "color": "#00000080"}]}]}]})";

// Gives each test its own temporary folder holding one small scene, so tests share no files. The
// game itself lives only inside a Run call.
class DriverCommands : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cupdrop-driver-XXXXXX";
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // string literal.
        root = mkdtemp(tmpl);
        fs::create_directories(root / "assets" / "scenes");
        // The unnamed stream is closed at the end of this statement, so the scene is on disk
        // before a game opens it.
        std::ofstream(root / "assets" / "scenes" / "t.json") << kScene;
    }
    void TearDown() override { fs::remove_all(root); }

    // Plays the script on a newly built game and returns its answers, one parsed JSON value per
    // output line. A second call in the same test starts from the scene file again but uses the
    // same data folder. The exit code is stored only when rc is given.
    std::vector<Json> Run(const std::string& script, int* rc = nullptr) {
        GameOptions o;
        o.headless = true;
        o.script = "-";
        o.seed = 1;
        o.dataDir = (root / "data").string();
        o.assetDir = (root / "assets").string();
        o.scene = "scenes/t.json";
        GameApp app(o);
        std::istringstream in(script);
        std::ostringstream out;
        int code = app.RunScript(in, out);
        if (rc) *rc = code;
        std::vector<Json> lines;
        std::istringstream res(out.str());
        // A line that is not JSON makes the parse throw, which fails the test.
        std::string line;
        while (std::getline(res, line)) lines.push_back(Json::parse(line));
        return lines;
    }
    // Takes the answer of a dump command, which must hold object and components because the value
    // is const. The first Toggle decides; without one the result is false.
    static bool IsOn(const Json& dump) {
        for (auto& c : dump["object"]["components"])
            if (c["type"] == "Toggle") return c["isOn"];
        return false;
    }

    fs::path root;
};

TEST_F(DriverCommands, TapReachesOnlyWhatAFingerWould) {
    auto r = Run(
        "tap /Canvas/Open\ndump /Canvas/Open\n"
        "tap /Canvas/Covered\ndump /Canvas/Covered\n"
        "tap /Canvas/Hidden\ndump /Canvas/Hidden\n"
        "tap /Canvas/Disabled\ndump /Canvas/Disabled\n");
    // Each command answers with one line, so taps sit at even indexes and their dumps at the
    // following odd ones.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0]["reached"], true);
    EXPECT_EQ(r[0]["hit"], "/Canvas/Open");
    EXPECT_TRUE(IsOn(r[1]));

    // Overlay is a later sibling, 400 by 200 around the same centre as the 200 by 100 Covered, so
    // it lies on top of all of it. Open, centred 300 higher, stays clear.
    EXPECT_EQ(r[2]["reached"], false);
    EXPECT_EQ(r[2]["hit"], "/Canvas/Overlay") << "the answer names what covered it";
    EXPECT_FALSE(IsOn(r[3]));

    EXPECT_EQ(r[4]["active"], false);
    EXPECT_EQ(r[4]["reached"], false);
    EXPECT_FALSE(IsOn(r[5]));

    EXPECT_FALSE(IsOn(r[7])) << "a disabled control is hit but does not react";
}

TEST_F(DriverCommands, DragAndBadArguments) {
    int rc = 0;
    auto r = Run("drag 0.1 0.5 0.9 0.5 0.25\n", &rc);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["ok"], true);
    EXPECT_EQ(r[0]["frames"], 17);
    EXPECT_EQ(rc, 0);

    // The end x of 1.5 lies beyond the 0 to 1 screen range, and the failed command also shows in
    // the exit code.
    r = Run("drag 0.1 0.5 1.5 0.5 0.25\n", &rc);
    EXPECT_EQ(r[0]["ok"], false);
    EXPECT_NE(rc, 0);
    r = Run("tap /Canvas/Nothing\n", &rc);
    EXPECT_EQ(r[0]["ok"], false);
}

TEST_F(DriverCommands, ScreenshotHeadlessWritesAPng) {
    fs::path png = root / "shot.png";
    auto r = Run("frames 2\nscreenshot " + png.string() + "\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]["ok"], true) << r[1].dump();
    std::ifstream f(png, std::ios::binary);
    // Zeroed so that a missing or short file compares unequal to PNG.
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with a non-text byte, so the letters are at positions 1 to 3.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

// A picture that could not be written whole is a failed command, never "ok".
TEST_F(DriverCommands, AScreenshotThatCannotBeWrittenFails) {
    // Two different failures: /dev/full opens but refuses the written data for lack of space,
    // while the other path cannot be opened because its folder does not exist.
    for (const std::string& file : std::vector<std::string>{"/dev/full", (root / "no_such_folder" / "shot.png").string()}) {
        auto r = Run("frames 2\nscreenshot " + file + "\n");
        ASSERT_EQ(r.size(), 2u) << file;
        EXPECT_EQ(r[1]["ok"], false) << file << ": " << r[1].dump();
    }
}

}  // namespace
