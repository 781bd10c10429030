// Puts the game together: the engine, its systems, the main scene, and either
// the automation driver (a script), a headless run, or the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <iosfwd>
#include <string>

#include "engine/app/Engine.h"

namespace engine {
class AutomationDriver;
class DataFolderLock;
class Window;
class RenderSystem;
struct UIDrawList;
}  // namespace engine

struct GameOptions {
    bool headless = false;
    std::string script;          // "-" is standard input; empty: no script
    std::string dataDir;         // empty: the default data folder
    std::string assetDir;        // empty: the packaged assets
    std::string scene = "scenes/main.json";
    std::optional<uint64_t> seed;
    int windowWidth = 540;
    int windowHeight = 960;
    double runSeconds = 0;       // headless without a script: seconds of game time (0: 10 s)
    // The desktop publishing-SDK simulator answers the SDK calls (the game
    // executable runs with it; tests and tools choose).
    bool sdkSimulator = false;
    std::string remoteConfig;    // empty: the packaged remote configuration
    bool noAds = false;          // "includeAD" false
    // Language of the screens' texts and of the shop's names: "zh" or "en".
    std::string language = "zh";
};

class GameApp {
public:
    explicit GameApp(GameOptions options);
    ~GameApp();

    // Exit codes: 0 done, 1 a script failed, 2 the game could not start,
    // kNoWindowExit a window was wanted and none could be opened.
    static constexpr int kNoWindowExit = 3;
    // Returns the process exit code.
    int Run();
    // Sets the game up and runs a script against it; the exit code.
    int RunScript(std::istream& script, std::ostream& out);

    engine::Engine& engine() { return *engine_; }

    // The pieces of RunScript, for tests that act on the game between script
    // parts: the set-up (false when the main scene cannot load) and a driver
    // with every command registered.
    bool Setup();
    std::unique_ptr<engine::AutomationDriver> MakeDriver();

    // Writes a PNG of what the game shows now; a headless run opens an
    // offscreen window for it the first time. False on failure (logged).
    bool Screenshot(const std::string& path);

private:
    bool OpenWindow(bool offscreen);
    bool OpenRenderer(bool offscreen);
    int RunScriptNow(std::istream& script, std::ostream& out);

    GameOptions options_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
    std::unique_ptr<engine::UIDrawList> uiList_;
    bool simulatorInstalled_ = false;
    bool noWindow_ = false;  // Setup failed for want of a window
    // Held from set-up to the end, after the preferences are closed.
    std::unique_ptr<engine::DataFolderLock> dataLock_;
};
