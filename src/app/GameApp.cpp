#include "app/GameApp.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <random>

#include <spdlog/spdlog.h>

#include "engine/app/AutomationDriver.h"
#include "engine/app/PlatformSystem.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/platform/ShutdownSignal.h"

#ifndef CUPDROP_ASSET_DIR
#define CUPDROP_ASSET_DIR "assets"
#endif

using engine::Engine;

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    if (engine_) engine_->Shutdown();
    engine_.reset();
    engine::PreferencesStore::CloseInstance();
    engine::ShutdownSignal::Uninstall();
}

bool GameApp::Setup() {
    engine_ = std::make_unique<Engine>(options_.headless);
    engine::Random::InitState(options_.seed.value_or(static_cast<uint64_t>(std::random_device{}())));
    engine::RegisterCoreTypes();
    engine::ShutdownSignal::Install();

    if (!options_.dataDir.empty()) engine::DataFolder::SetOverride(options_.dataDir);
    engine::PreferencesStore::Open(engine::DataFolder::Current().PathOf(engine::PreferencesStore::kFileName));

    std::string assets = options_.assetDir.empty() ? engine::ResourceLoader::DefaultRoot().string() : options_.assetDir;
    engine::ResourceLoader::Instance().SetRoot(assets);
    engine_->AddSystem(std::make_unique<engine::PlatformSystem>(*engine_));
    engine::PrefabLoader loader(assets);
    try {
        loader.LoadSceneFile(engine_->scene(), engine_->templates(), std::filesystem::path(assets) / options_.scene);
    } catch (const engine::LoadError& e) {
        spdlog::error("{}", e.what());
        return false;
    }
    return true;
}

int GameApp::Run() {
    if (!Setup()) return 2;

    if (!options_.script.empty()) {
        engine::AutomationDriver driver(*engine_);
        engine::AddPreferenceCommands(driver);
        int rc;
        if (options_.script == "-") {
            rc = driver.Run(std::cin, std::cout);
        } else {
            std::ifstream in(options_.script);
            if (!in) {
                spdlog::error("cannot open script {}", options_.script);
                return 2;
            }
            rc = driver.Run(in, std::cout);
        }
        engine_->Shutdown();
        return rc;
    }

    if (options_.headless) {
        double limit = options_.runSeconds > 0 ? options_.runSeconds : 10.0;
        engine_->RunFor(static_cast<float>(limit));
        spdlog::info("headless run finished after {:.1f} s of game time, {} frames", engine::Time::time(),
                     engine::Time::frameCount());
        engine_->Shutdown();
        return 0;
    }

    engine_->Run();
    engine_->Shutdown();
    return 0;
}
