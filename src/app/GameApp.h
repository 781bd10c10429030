// Puts the game together: the engine, its systems, the main scene, and either
// the automation driver (a script), a headless run, or the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/Engine.h"

struct GameOptions {
    bool headless = false;
    std::string script;          // "-" is standard input; empty: no script
    std::string dataDir;         // empty: the default data folder
    std::string assetDir;        // empty: the packaged assets
    std::string scene = "scenes/main.json";
    std::optional<uint64_t> seed;
    int windowWidth = 540;
    int windowHeight = 960;
    double runSeconds = 0;       // headless without a script: how long to play (0: until done)
};

class GameApp {
public:
    explicit GameApp(GameOptions options);
    ~GameApp();

    // Returns the process exit code.
    int Run();

    engine::Engine& engine() { return *engine_; }

private:
    bool Setup();

    GameOptions options_;
    std::unique_ptr<engine::Engine> engine_;
};
