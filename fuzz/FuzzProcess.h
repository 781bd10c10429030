// What every game-level fuzz target sets up once per process: the game's
// types, a silent log, its own data folder and preferences, and the real
// asset folder for anything a loaded object asks for.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>


#include "app/GameRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"

inline void SetUpFuzzProcess(const std::string& target) {
    engine::Log::Init(true);
    spdlog::set_level(spdlog::level::off);
    RegisterGameTypes();
    const auto data = std::filesystem::temp_directory_path() / ("cupdrop-fuzz-" + target + "-" + std::to_string(getpid()));
    engine::DataFolder::SetOverride(data);
    engine::PreferencesStore::Open(data / engine::PreferencesStore::kFileName);
    engine::ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
}
