// A headless engine whose Java side is the desktop SDK simulator, a scene with
// "Game Manager" (which steps the scheduler at every physics step, as the
// level controller does), a temporary data folder and preferences store.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Scheduler.h"
#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/ui/Button.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/PurchaserManager.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimOverlay.h"
#include "sdksim/SdkSimulator.h"

namespace sdktest {

class SchedulerStepper : public engine::Component {
    CUPDROP_COMPONENT(SchedulerStepper)
public:
    // Scheduler time here follows the physics steps, so a frame without one does not advance it
    // through this component.
    void FixedUpdate() override { Scheduler::Instance().Update(); }
};

class SdkSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init(true);
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("cupdrop_sdk_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The folder and the store are in place before the engine is built, so nothing created
        // with it meets the real player data.
        engine::DataFolder::SetOverride(dir_);
        engine::PreferencesStore::Open(dir_ / "prefs.db");
        engine::ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
        // Static, so a value set by one test would carry over into the next.
        GameADManager::s_CompleteVideosAtOnce = false;
        // Removes a simulator left by an earlier test, so that each test starts with a new one.
        SdkSimulator::Uninstall();
        SdkSimulator::Install();
        engine_ = std::make_unique<engine::Engine>(true);
        SdkSimulator::AttachTo(*engine_);
        gm = scene().CreateGameObject("Game Manager");
        gm->AddComponent<SchedulerStepper>();
        // Comes last, so that start-up messages cannot satisfy a later Logged check.
        engine::Log::ClearCaptured();
    }
    void TearDown() override {
        // The engine goes first, while the simulator and the preferences store its components may
        // use still exist.
        engine_.reset();
        SdkSimulator::Uninstall();
        // The recorder and the purchaser are singletons that outlive the engine, so they are reset
        // by hand.
        SdkRecorder::Instance().Reset();
        PurchaserManager::instance().Reset();
        engine::PreferencesStore::CloseInstance();
        engine::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir_);
    }

    engine::Scene& scene() { return engine_->scene(); }
    // The first call in a test may create the bridge, which records an "Initialize" call.
    InlandSdkTools* sdk() { return InlandSdkTools::instance(); }
    GameADManager* ads() { return GameADManager::instance(); }
    SdkSimulator& sim() { return SdkSimulator::Instance(); }
    SdkRecorder& rec() { return SdkRecorder::Instance(); }
    engine::PreferencesStore& prefs() { return engine::PreferencesStore::Instance(); }

    int Count(const std::string& method, const std::vector<std::string>& args) { return rec().Count(method, args); }
    int CountOf(const std::string& method) { return static_cast<int>(rec().CallsOf(method).size()); }

    // TakeCaptured empties the log's buffer, so the lines are added to `captured_` and a second
    // search still finds them. Clearing the log does not remove lines already gathered there.
    bool Logged(const std::string& text) {
        std::vector<std::string> lines = engine::Log::TakeCaptured();
        captured_.insert(captured_.end(), lines.begin(), lines.end());
        return std::any_of(captured_.begin(), captured_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Presses a simulator button by its path under the overlay root.
    void Press(const std::string& path) {
        engine::GameObject* g = scene().FindByPath(std::string("/") + SdkSimOverlay::kRootName + "/" + path);
        // A failed assertion here leaves only Press; the calling test goes on.
        ASSERT_NE(g, nullptr) << path;
        engine::Button* b = g->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->onClick.Invoke();
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    // Owned by the scene, so it is valid only as long as the engine built in SetUp.
    engine::GameObject* gm = nullptr;
    std::vector<std::string> captured_;
};

}  // namespace sdktest
