// Level runs through the automation driver on the real game set-up (main
// scene, headless), with small levels that each stage one situation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceServices.h"
#include "sdk/SdkRecorder.h"
#include "GameScenario.h"

using namespace scenario;

namespace {

using LevelScenario = GameScenario;


TEST_F(LevelScenario, AWinPlaysItsSoundAndConfettiThenOpensTheResultOneAndAHalfSecondsLater) {
    One("level levels/t_win");
    Json s = StepUntilJudged();
    EXPECT_EQ(s["completed"], true);
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.ogg"), 1u);
    EXPECT_EQ(Sound(s, "Sound/DropInCup.ogg"), 1u);
    EXPECT_EQ(s["screens"]["confetti"], true);
    EXPECT_EQ(s["resultPending"], true);
    EXPECT_EQ(s["screens"]["levelCompleted"], false);

    double wonAt = s["time"];
    One("wait 1.45");
    EXPECT_EQ(State()["screens"]["levelCompleted"], false);
    One("wait 0.1");
    s = State();
    EXPECT_EQ(s["screens"]["levelCompleted"], true);
    EXPECT_EQ(s["resultPending"], false);
    EXPECT_GE(s["time"].get<double>() - wonAt, 1.5);
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.ogg"), 1u) << "completion is handled once per run";
    EXPECT_EQ(s["vibrations"], 0);

    // The bar grows, the coins fly, then Continue goes on to the next level;
    // from level 2 on the guide is gone.
    One("wait 2.1");
    EXPECT_EQ(State()["levelComplete"]["continue"], true);
    Json tap = One("tap /Canvas/LvlCompletedMenu/Panel/btn_continute");
    EXPECT_EQ(tap["reached"], true) << tap.dump();
    s = State();
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_EQ(s["screens"]["confetti"], false);
    EXPECT_EQ(s["screens"]["guide"], false);
    EXPECT_EQ(s["completed"], false);
    // The second designed level, after a level started by name.
    std::ifstream list(fs::path(CUPDROP_ASSET_DIR) / "levels/list.json");
    Json levels = Json::parse(list)["levels"];
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(s["template"], levels[1]);
}

TEST_F(LevelScenario, ABoundaryLossVibratesShowsTheFailedScreenAndOffersTheSkipOnTheRetry) {
    One("level levels/t_boundary");
    EXPECT_EQ(State()["screens"]["skipButton"], false);
    Json s = StepUntilJudged();
    EXPECT_EQ(s["failed"], true);
    EXPECT_EQ(s["completed"], false);
    EXPECT_EQ(s["vibrations"], 1);
    EXPECT_EQ(Sound(s, "Sound/LevelFailed.ogg"), 1u);
    EXPECT_EQ(s["screens"]["levelFailed"], false);
    EXPECT_EQ(Pref("levelFail"), 1) << "stored at once, as the 1-based level";

    One("wait 0.05");
    EXPECT_EQ(State()["screens"]["levelFailed"], false);
    One("wait 0.06");
    s = State();
    EXPECT_EQ(s["screens"]["levelFailed"], true);
    EXPECT_EQ(s["resultPending"], false);
    EXPECT_EQ(s["vibrations"], 1) << "the loss is handled once";
    Json label = Component(Dump("/Canvas/LevelFailedMenu/Panel/LevelFail"), "Text");
    EXPECT_EQ(label["text"], "关卡 1");
    EXPECT_EQ(SdkRecorder::Instance().Count("failLevel", {"level_1"}), 1);

    // The retry builds the same level again, with the skip button shown once.
    EXPECT_EQ(One("tap /Canvas/LevelFailedMenu/Panel/btn_retry")["reached"], true);
    s = State();
    EXPECT_EQ(s["screens"]["levelFailed"], false);
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(s["failHandled"], false);
    EXPECT_EQ(s["template"], "levels/t_boundary");
    EXPECT_EQ(s["screens"]["skipButton"], true);
    EXPECT_EQ(Pref("levelFail"), 0);
    EXPECT_EQ(SdkRecorder::Instance().Count("CustomEvent", {"key_btnShow_skip"}), 1);
    One("level levels/t_win");
    EXPECT_EQ(State()["screens"]["skipButton"], false) << "the next level start hides it again";
}

// Where the lost ball went, a flash inside the screen, gone within a second.
TEST_F(LevelScenario, TheLossFlashesWhereTheBallLeftThenGoes) {
    One("level levels/t_boundary");
    Json s = StepUntilJudged();
    ASSERT_EQ(s["failed"], true);
    ASSERT_EQ(One("find /Canvas/LossFlash")["found"], true);
    Json at = Component(Dump("/Canvas/LossFlash"), "RectTransform")["position"];
    // On the canvas, whose origin is the screen's middle.
    Json canvas = Component(Dump("/Canvas"), "RectTransform")["sizeDelta"];
    EXPECT_LT(std::abs(at[0].get<double>()), canvas[0].get<double>() / 2);
    EXPECT_LT(std::abs(at[1].get<double>()), canvas[1].get<double>() / 2);
    One("wait 1");
    EXPECT_EQ(One("find /Canvas/LossFlash")["found"], false);
    // One flash a run: the retry's loss flashes again.
    EXPECT_EQ(One("tap /Canvas/LevelFailedMenu/Panel/btn_retry")["reached"], true);
    StepUntilJudged();
    EXPECT_EQ(One("find /Canvas/LossFlash")["found"], true);
}

struct Outcome {
    const char* level;
    bool won;
    bool lost;
    int ballsLeft;
    uint64_t completionSounds;
};
void PrintTo(const Outcome& o, std::ostream* os) { *os << o.level; }

class LevelOutcome : public LevelScenario, public ::testing::WithParamInterface<Outcome> {};

TEST_P(LevelOutcome, IsJudgedAsThePlayerWouldExpect) {
    const Outcome& o = GetParam();
    One(std::string("level levels/") + o.level);
    Json s = StepUntilJudged();
    One("wait 2");  // past both result sequences
    s = State();
    EXPECT_EQ(s["completed"], o.won);
    EXPECT_EQ(s["failed"], o.lost);
    EXPECT_EQ(s["balls"], o.ballsLeft);
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.ogg"), o.completionSounds);
    EXPECT_EQ(s["screens"]["levelFailed"], o.lost);
    EXPECT_EQ(s["screens"]["levelCompleted"], o.won && !o.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Run, LevelOutcome,
    ::testing::Values(
        // The last entry and a boundary in the same step: the loss wins, silently for completion.
        Outcome{"t_same_step", false, true, 2, 0},
        // The second ball in a cup for one over-fills it.
        Outcome{"t_overfill", false, true, 2, 0},
        // The teleport carries the ball past the boundary under it into the far cup.
        Outcome{"t_teleport", true, false, 1, 1},
        // A ball that falls out of the world is removed and loses the level.
        Outcome{"t_hole", false, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.level).substr(2); });

TEST_F(LevelScenario, ABallLostThroughAHoleIsReportedAsAnError) {
    One("level levels/t_hole");
    StepUntilJudged();
    bool reported = false;
    Json log = One("log");
    for (const auto& line : log["lines"])
        if (line.get<std::string>().find("left the level without touching a boundary") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
    EXPECT_EQ(State()["cupEntries"], 0);
}

// Behind the failed screen a lost ball goes on falling; once it met a
// boundary, leaving the world is no error, and it is still removed.
TEST_F(LevelScenario, ABallThatMetABoundaryFallsOutOfTheWorldQuietly) {
    One("level levels/t_through");
    Json s = StepUntilJudged();
    EXPECT_EQ(s["failed"], true);
    One("wait 4");  // far enough to pass the world's floor
    s = State();
    EXPECT_EQ(s["balls"], 0) << "the ball is removed below the floor";
    EXPECT_EQ(s["failed"], true);
    Json log = One("log");
    ASSERT_FALSE(log["lines"].empty()) << "the level's start is in the log";
    for (const auto& line : log["lines"])
        EXPECT_EQ(line.get<std::string>().find("left the level without touching a boundary"), std::string::npos) << line;
}

TEST_F(LevelScenario, AKeyIsTakenOnceWithItsSoundAndEffect) {
    One("level levels/t_key");
    EXPECT_EQ(One("find /LevelParent/t_key/Key")["found"], true);
    int keysBefore = State()["keys"];
    Json s;
    for (int i = 0; i < 200; ++i) {
        One("step 1");
        s = State();
        if (s["keys"] != keysBefore) break;
    }
    EXPECT_EQ(s["keys"], keysBefore + 1);
    EXPECT_EQ(Sound(s, "Sound/GetKey.ogg"), 1u);
    One("frames 1");
    EXPECT_EQ(State()["screens"]["keyEffect"], true);
    One("wait 0.25");
    EXPECT_EQ(One("find /LevelParent/t_key/Key")["found"], false) << "the key is gone 0.2 s after the touch";
    One("wait 1");
    s = State();
    EXPECT_EQ(s["screens"]["keyEffect"], false);
    s = StepUntilJudged();
    EXPECT_EQ(s["completed"], true);
    EXPECT_EQ(s["keys"], keysBefore + 1) << "both balls passed through the key; one key";
    EXPECT_EQ(Sound(s, "Sound/GetKey.ogg"), 1u);
}

// The key taken flies from the level to the slot it fills, which lights as it lands.
TEST_F(LevelScenario, ATakenKeyFliesToItsSlotAndLightsItOnLanding) {
    Run("pref set key_keyNum int 1\nlevel levels/t_key");
    auto markOn = [&](int i) {
        return Component(Dump("/Canvas/Top/KeyRoot/key" + std::to_string(i)), "Toggle")["isOn"].get<bool>();
    };
    auto at = [&](const std::string& path) {
        Json p = Component(Dump(path), "RectTransform")["position"];
        return std::pair<double, double>{p[0].get<double>(), p[1].get<double>()};
    };
    Json s;
    for (int i = 0; i < 200; ++i) {
        One("step 1");
        s = State();
        if (s["keys"] == 2) break;
    }
    ASSERT_EQ(s["keys"], 2);
    ASSERT_EQ(One("find /Canvas/KeyFlight")["found"], true);
    EXPECT_TRUE(markOn(0)) << "the key held before stays lit";
    EXPECT_FALSE(markOn(1)) << "its slot waits for the flying key";
    auto start = at("/Canvas/KeyFlight");
    auto slot = at("/Canvas/Top/KeyRoot/key1/On");
    One("wait 0.35");
    auto mid = at("/Canvas/KeyFlight");
    EXPECT_LT(std::hypot(mid.first - slot.first, mid.second - slot.second),
              std::hypot(start.first - slot.first, start.second - slot.second));
    One("wait 0.45");
    EXPECT_EQ(One("find /Canvas/KeyFlight")["found"], false) << "landed and gone";
    EXPECT_TRUE(markOn(1));
    EXPECT_FALSE(markOn(2));
}

// The cap fades while a ball lies on it and comes back when it rolls off; the
// container under it turns only while no screen is registered.
TEST_F(LevelScenario, TheCapFadesUnderABallAndTheDragTurnsOnlyWithoutAScreen) {
    One("level levels/t_cap");
    const std::string cap = "/LevelParent/t_cap/Shelf/Cap";
    const std::string shelf = "/LevelParent/t_cap/Shelf";
    auto capAlpha = [&] { return Component(Dump(cap), "MeshRenderer")["materials"][0]["color"][3].get<double>(); };
    auto shelfTurn = [&] { return Component(Dump(shelf), "Transform")["rotation"][2].get<double>(); };
    EXPECT_DOUBLE_EQ(capAlpha(), 1.0);
    One("wait 1");
    EXPECT_NEAR(capAlpha(), 0.5, 1e-6) << "a ball rests on the cap";

    UIManager::Instance().ShowGameUI("Obj_shopUI (ShopUI)");
    // The press lands on the shelf's press area, round the cap and its lip.
    Json drag = One("drag " + shelf + " -0.3 0 0.5");
    EXPECT_EQ(drag["reached"], true) << drag.dump();
    EXPECT_EQ(drag["hit"], shelf) << drag.dump();
    EXPECT_DOUBLE_EQ(shelfTurn(), 0.0) << "a registered screen stops the turning";
    EXPECT_EQ(State()["views"].size(), 1u);
    UIManager::Instance().CloseUI("Obj_shopUI (ShopUI)");

    One("drag " + cap + " -0.3 0 0.5");
    EXPECT_NE(shelfTurn(), 0.0);
    Json s = StepUntilJudged();
    EXPECT_EQ(s["completed"], true);
    EXPECT_DOUBLE_EQ(capAlpha(), 1.0) << "the ball has left the cap";
}

TEST_F(LevelScenario, SoundAndVibrationSwitchedOff) {
    Run("pref set sfxindex int 1\npref set vib int 1");
    One("level levels/t_key");
    Json s = StepUntilJudged();
    EXPECT_EQ(s["completed"], true);
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.ogg"), 0u);
    EXPECT_EQ(Sound(s, "Sound/DropInCup.ogg"), 0u);
    EXPECT_EQ(Sound(s, "Sound/GetKey.ogg"), 1u) << "the key sound is not switched by the sound setting";

    One("level levels/t_boundary");
    s = StepUntilJudged();
    EXPECT_EQ(s["failed"], true);
    EXPECT_EQ(s["vibrations"], 0);
    EXPECT_EQ(Sound(s, "Sound/LevelFailed.ogg"), 0u);
}

// Each top-of-screen element is moved down once, through the controller's
// shift, which logs the safe area and the screen height for it.
TEST_F(LevelScenario, EveryTopElementIsShiftedOnceWithItsLogPair) {
    size_t safe = 0, screen = 0;
    Json lines = One("log")["lines"];
    for (const auto& line : lines) {
        const std::string l = line.get<std::string>();
        if (l.find("安全区域：") != std::string::npos) ++safe;
        if (l.find("屏幕范围") != std::string::npos) ++screen;
    }
    // The top bar, the skip button, the key row and the coin counter.
    EXPECT_EQ(safe, 4u) << lines.dump();
    EXPECT_EQ(screen, 4u);
    auto y = [&](const std::string& path) {
        return Component(Dump(path), "RectTransform")["anchoredPosition"][1].get<double>();
    };
    std::ifstream file(fs::path(CUPDROP_ASSET_DIR) / "scenes/main.json");
    Json scene = Json::parse(file);
    std::map<std::string, double> authored;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& parent) {
        std::string path = parent + "/" + o["name"].get<std::string>();
        if (o.contains("transform") && o["transform"].contains("anchoredPosition"))
            authored[path] = o["transform"]["anchoredPosition"][1].get<double>();
        if (o.contains("children"))
            for (const auto& c : o["children"]) walk(c, path);
    };
    for (const auto& o : scene.is_array() ? scene : scene["objects"]) walk(o, "");
    for (const char* path : {"/Canvas/Top", "/Canvas/btn_skip", "/Canvas/Top/KeyRoot", "/Canvas/Coin"}) {
        ASSERT_TRUE(authored.count(path)) << path;
        EXPECT_DOUBLE_EQ(y(path), authored[path] - 20) << path;
    }
}

TEST_F(LevelScenario, TheBackKeyRunsTheSdkExit) {
    EXPECT_EQ(SdkRecorder::Instance().Count("exit", {}), 0);
    One("key back");
    EXPECT_EQ(SdkRecorder::Instance().Count("exit", {}), 1);
    One("frames 5");
    EXPECT_EQ(SdkRecorder::Instance().Count("exit", {}), 1) << "one press, one exit flow";
}

TEST_F(LevelScenario, ALevelWithoutContainerOrBallsIsALoadErrorNamingTheFile) {
    for (const char* name : {"t_no_container", "t_no_balls"}) {
        Json r = One(std::string("level levels/") + name, true);
        EXPECT_EQ(r["ok"], false) << name;
        std::string lines;
        Json log = One("log");
    for (const auto& line : log["lines"]) lines += line.get<std::string>() + "\n";
        EXPECT_NE(lines.find(std::string("levels/") + name + ".json"), std::string::npos) << lines;
        EXPECT_NE(lines.find(std::string(name) == "t_no_balls" ? "no balls" : "no container"), std::string::npos)
            << lines;
    }
    EXPECT_EQ(One("level ../scenes/main", true)["ok"], false) << "names stay inside the asset folder";
}

// A template whose root is itself a container or a ball: the skin swap at the
// level start replaces the root, and the level is the copy that took its place.
class SwappedRoot : public GameScenario {
protected:
    bool WithSkins() const override { return true; }
};

TEST_F(SwappedRoot, ALevelWhoseRootTheSkinSwapReplacesIsItsCopy) {
    // The first level start has loaded the equipped skins' models as templates.
    for (const char* name : {"prefab/Model/char_1001", "prefab/Model/pin_2001"}) {
        Json r = One(std::string("level ") + name);
        ASSERT_EQ(r["ok"], true) << name << ": " << r.dump();
        const std::string path = r["level"].get<std::string>();
        EXPECT_EQ(path.rfind("/LevelParent/", 0), 0u) << path;
        EXPECT_EQ(One("find " + path)["ok"], true) << path;
        One("step 5");
        EXPECT_EQ(State()["template"], name);
    }
}

// The list of showing screens outlives a game; the next game must not start
// with the container blocked by a screen of the last one.
TEST(GameSetUp, AScreenLeftOpenByAnEarlierGameDoesNotBlockTheNext) {
    char tmpl[] = "/tmp/cupdrop-setup-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    UIManager::Instance().ShowGameUI("LvlCompletedMenu (LevelCompletedUI)");
    GameOptions o;
    o.headless = true;
    o.dataDir = (root / "data").string();
    {
        GameApp app(o);
        ASSERT_TRUE(app.Setup());
        EXPECT_EQ(UIManager::Instance().ShowingViewCount(), 0);
    }
    fs::remove_all(root);
}

}  // namespace
