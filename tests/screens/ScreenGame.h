// The real game, headless, for the screen tests: the main scene in a
// temporary folder (data, and assets where a suite lays out its own), a fixed
// seed and the automation driver. Suites say what differs through the hooks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceServices.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimulator.h"
#include "shots/ShotCheck.h"

namespace screengame {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class ScreenGame : public ::testing::Test {
protected:
    // The temporary folder is /tmp/cupdrop-<FolderName()>-XXXXXX.
    virtual std::string FolderName() const = 0;
    virtual uint64_t Seed() const = 0;
    // Whether the desktop SDK simulator answers the ads and videos.
    virtual bool WithSimulator() const = 0;
    // The asset folder the game loads, laid out under root_ if need be.
    virtual fs::path MakeAssets() { return CUPDROP_ASSET_DIR; }
    // Just before the game is made (whose engine then resets the process-wide services).
    virtual void BeforeStart() {}
    // Last changes to the options (the language, the window).
    virtual void Configure(GameOptions&) {}
    // After the main scene's first frame.
    virtual void AfterStart() {}

    void SetUp() override {
        engine::Log::Init(true);
        engine::Log::ClearCaptured();
        std::string tmpl = "/tmp/cupdrop-" + FolderName() + "-XXXXXX";
        const char* made = mkdtemp(tmpl.data());
        ASSERT_NE(made, nullptr) << tmpl;
        root_ = made;
        fs::path assets = MakeAssets();

        GameOptions o;
        o.headless = true;
        o.seed = Seed();
        o.dataDir = (root_ / "data").string();
        o.assetDir = assets.string();
        o.sdkSimulator = WithSimulator();
        SdkSimulator::Uninstall();
        BeforeStart();
        Configure(o);
        app_ = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app_->Setup());
        driver_ = app_->MakeDriver();
        Do("frames 1");  // the main scene's start-up
        AfterStart();
    }
    void TearDown() override {
        driver_.reset();
        app_.reset();
        if (WithSimulator()) SdkSimulator::Uninstall();
        SdkRecorder::Instance().Reset();
        fs::remove_all(root_);
    }

    // One driver line, whose answer must be ok.
    Json Do(const std::string& line) {
        std::ostringstream out;
        bool failed = false;
        driver_->RunLine(line, ++lineNo_, out, failed);
        Json j = Json::parse(out.str());
        EXPECT_TRUE(j.value("ok", false)) << line << ": " << j.dump();
        return j;
    }

    engine::GameObject* Find(const std::string& path) {
        return app_->engine().scene().FindByPathIncludingInactive(path);
    }
    bool Shown(const std::string& path) {
        engine::GameObject* g = Find(path);
        return g && g->activeInHierarchy();
    }
    int SdkCount(const std::string& method, const std::vector<std::string>& args) {
        return SdkRecorder::Instance().Count(method, args);
    }
    // A screenshot kept in CUPDROP_SHOTS_DIR when it is set; it must match
    // its reference picture.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("CUPDROP_SHOTS_DIR");
        fs::path png = (dir ? fs::path(dir) : root_ / "shots") / name;
        fs::create_directories(png.parent_path());
        Do("screenshot " + png.string());
        EXPECT_TRUE(shots::MatchesReference(png, name));
    }

    fs::path root_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
    int lineNo_ = 0;
};

}  // namespace screengame
