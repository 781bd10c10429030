// The real game set up headless (main scene, packaged assets plus the test
// levels under levels/), driven line by line through the automation driver.
// With the SDK simulator the ads, videos and remote configuration behave as
// on a phone; without it every SDK call goes to the recorder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceServices.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimulator.h"

namespace scenario {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The packaged assets with the test levels added under levels/.
inline fs::path MakeAssetOverlay(const fs::path& root) {
    fs::path assets = root / "assets";
    fs::create_directories(assets / "levels");
    for (const auto& e : fs::directory_iterator(CUPDROP_ASSET_DIR))
        if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    for (const fs::path& dir : {fs::path(CUPDROP_ASSET_DIR) / "levels", fs::path(CUPDROP_TEST_LEVEL_DIR)})
        for (const auto& e : fs::directory_iterator(dir)) fs::create_symlink(e.path(), assets / "levels" / e.path().filename());
    return assets;
}

class GameScenario : public ::testing::Test {
protected:
    // Scenario suites that need the ads and videos say so.
    virtual bool WithSimulator() const { return false; }
    // Last changes to the options before the game is set up.
    virtual void Configure(GameOptions&) {}
    virtual bool WithSkins() const { return false; }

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
        SdkSimulator::Uninstall();
        o.sdkSimulator = WithSimulator();
        Configure(o);
        options_ = o;
        Start();
    }
    void Start() {
        app_ = std::make_unique<GameApp>(options_);
        ASSERT_TRUE(app_->Setup());
        driver_ = app_->MakeDriver();
        Run("frames 1");  // the main scene's start-up
        // The staged test levels have containers of their own shapes, which a
        // skin would replace: they are played without skins.
        if (!WithSkins()) Run("pref set key_playerCurSkin int 0\npref set key_pinCurSkin int 0\n");
    }
    // Quits the game and starts it again on the same saved progress.
    void Restart() {
        driver_.reset();
        app_.reset();
        SdkSimulator::Uninstall();
        Start();
    }
    void TearDown() override {
        driver_.reset();
        app_.reset();
        SdkSimulator::Uninstall();
        SdkRecorder::Instance().Reset();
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
    GameOptions options_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
};

}  // namespace scenario
