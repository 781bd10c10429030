// Level runs through the automation driver on the real game set-up (main
// scene, headless), with small levels that each stage one situation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The packaged assets with the test levels added under levels/.
fs::path MakeAssetOverlay(const fs::path& root) {
    fs::path assets = root / "assets";
    fs::create_directories(assets / "levels");
    for (const auto& e : fs::directory_iterator(CUPDROP_ASSET_DIR))
        if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    for (const fs::path& dir : {fs::path(CUPDROP_ASSET_DIR) / "levels", fs::path(CUPDROP_TEST_LEVEL_DIR)})
        for (const auto& e : fs::directory_iterator(dir)) fs::create_symlink(e.path(), assets / "levels" / e.path().filename());
    return assets;
}

class LevelScenario : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init(true);
        engine::Log::ClearCaptured();
        char tmpl[] = "/tmp/cupdrop-scenario-XXXXXX";
        root_ = mkdtemp(tmpl);
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (root_ / "data").string();
        o.assetDir = MakeAssetOverlay(root_).string();
        engine::DeviceServices::Instance().Reset();
        SdkRecorder::Instance().Reset();
        app_ = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app_->Setup());
        driver_ = app_->MakeDriver();
        Run("frames 1");  // the main scene's start-up
    }
    void TearDown() override {
        driver_.reset();
        app_.reset();
        fs::remove_all(root_);
    }

    // Runs script lines; every answer must be ok unless `mayFail`.
    std::vector<Json> Run(const std::string& script, bool mayFail = false) {
        std::istringstream in(script);
        std::ostringstream out;
        driver_->Run(in, out);
        std::vector<Json> answers;
        std::istringstream res(out.str());
        for (std::string line; std::getline(res, line);) {
            answers.push_back(Json::parse(line));
            if (!mayFail) {
                EXPECT_TRUE(answers.back()["ok"].get<bool>()) << line;
            }
        }
        return answers;
    }
    Json One(const std::string& line, bool mayFail = false) {
        auto r = Run(line, mayFail);
        return r.empty() ? Json() : r.front();
    }
    Json State() { return One("state"); }

    // Physics steps until the run is judged (won or its loss handled); the state then.
    Json StepUntilJudged(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            Json s = State();
            if (s["completed"] == true || s["failHandled"] == true) return s;
            One("step 1");
        }
        ADD_FAILURE() << "the run was never judged";
        return State();
    }
    static uint64_t Sound(const Json& state, const char* clip) {
        return state["sounds"].contains(clip) ? state["sounds"][clip].get<uint64_t>() : 0;
    }
    Json Dump(const std::string& path) { return One("dump " + path)["object"]; }
    static Json Component(const Json& dump, const std::string& type) {
        for (const auto& c : dump["components"])
            if (c["type"] == type) return c;
        return Json();
    }
    int Pref(const std::string& key) { return One("pref get " + key)["value"].get<int>(); }

    fs::path root_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
};

TEST_F(LevelScenario, AWinPlaysItsSoundAndConfettiThenOpensTheResultOneAndAHalfSecondsLater) {
    One("level levels/t_win");
    Json s = StepUntilJudged();
    EXPECT_EQ(s["completed"], true);
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.wav"), 1u);
    EXPECT_EQ(Sound(s, "Sound/DropInCup.wav"), 1u);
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
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.wav"), 1u) << "completion is handled once per run";
    EXPECT_EQ(s["vibrations"], 0);

    // Continuing goes on to the next level; from level 2 on the guide is gone.
    Json tap = One("tap /Canvas/LvlCompletedMenu/Panel/btn_next");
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
    EXPECT_EQ(Sound(s, "Sound/LevelFailed.wav"), 1u);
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
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.wav"), o.completionSounds);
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
    EXPECT_EQ(Sound(s, "Sound/GetKey.wav"), 1u);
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
    EXPECT_EQ(Sound(s, "Sound/GetKey.wav"), 1u);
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
    Json drag = One("drag " + cap + " -0.3 0 0.5");
    EXPECT_EQ(drag["reached"], true) << drag.dump();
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
    EXPECT_EQ(Sound(s, "Sound/LevelCompleted.wav"), 0u);
    EXPECT_EQ(Sound(s, "Sound/DropInCup.wav"), 0u);
    EXPECT_EQ(Sound(s, "Sound/GetKey.wav"), 1u) << "the key sound is not switched by the sound setting";

    One("level levels/t_boundary");
    s = StepUntilJudged();
    EXPECT_EQ(s["failed"], true);
    EXPECT_EQ(s["vibrations"], 0);
    EXPECT_EQ(Sound(s, "Sound/LevelFailed.wav"), 0u);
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

}  // namespace
