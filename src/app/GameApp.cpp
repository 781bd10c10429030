#include "app/GameApp.h"

#include "app/DriverCommands.h"
#include "app/SdkDriverCommands.h"
#include "config/CommonFunction.h"
#include "app/GameRegistry.h"
#include "core/UIManager.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIDrawListBuilder.h"
#include "engine/platform/sdl/AudioSystem.h"
#include "engine/platform/sdl/InputSystem.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/TweenSystem.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif


#include "engine/app/AutomationDriver.h"
#include "engine/app/PlatformSystem.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/platform/ShutdownSignal.h"
#include "sdksim/SdkSimulator.h"

#ifndef CUPDROP_ASSET_DIR
#define CUPDROP_ASSET_DIR "assets"
#endif

using engine::Engine;

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    if (engine_) engine_->Shutdown();
    engine_.reset();
    window_.reset();
    engine::PreferencesStore::CloseInstance();
    engine::ShutdownSignal::Uninstall();
    if (simulatorInstalled_) SdkSimulator::Uninstall();
    // The language was this run's: the next game in the process chooses again.
    CommonFunction::SetScreenLanguage(EAppLanguage::Chinese);
    engine::DeviceServices::Instance().SetSystemLanguageText(std::nullopt);
}

bool GameApp::OpenWindow(bool offscreen) {
    engine::WindowOptions wo;
    wo.width = options_.windowWidth;
    wo.height = options_.windowHeight;
    wo.offscreen = offscreen;
    auto w = std::make_unique<engine::Window>();
    if (!w->Open(wo)) {
        // A game nobody can see must not run on: say so and stop (--headless
        // runs without a window on purpose).
        if (!offscreen) {
            spdlog::error("cupdrop: {}; the game cannot show its window. Run with --headless to play without one.",
                          w->failure());
            noWindow_ = true;
        }
        return false;
    }
    window_ = std::move(w);
    return true;
}

bool GameApp::OpenRenderer(bool offscreen) {
    if (render_) return true;
    if (!window_ && !OpenWindow(offscreen)) return false;
    engine::RendererOptions ro;
    ro.assetRoot = engine::ResourceLoader::Instance().root().string();
    render_ = engine_->AddSystem(std::make_unique<engine::RenderSystem>(*window_, ro));
    uiList_ = std::make_unique<engine::UIDrawList>();
    render_->SetUISource([this]() -> const engine::UIDrawList* {
        engine::UIDrawListBuilder::Build(engine_->scene(), *uiList_);
        return uiList_.get();
    });
    return render_->renderer().ok();
}

bool GameApp::Screenshot(const std::string& path) {
    if (!render_ && !OpenRenderer(true)) return false;
    return render_->Screenshot(path);
}

bool GameApp::Setup() {
    // One game per data folder, and none on a folder that cannot be used;
    // found out before a window shows.
    if (!options_.dataDir.empty()) engine::DataFolder::SetOverride(options_.dataDir);
    try {
        if (!dataLock_) dataLock_ = engine::DataFolder::Current().Lock();
    } catch (const std::exception& e) {
        spdlog::error("cupdrop: {}", e.what());
        return false;
    }

    // And an asset folder that is there: everything below reads from it.
    const std::string assets =
        options_.assetDir.empty() ? engine::ResourceLoader::DefaultRoot().string() : options_.assetDir;
    {
        std::error_code ec;
        auto st = std::filesystem::status(assets, ec);
        if (!std::filesystem::exists(st)) {
            spdlog::error("cupdrop: asset folder {}: not found", assets);
            return false;
        }
        if (!std::filesystem::is_directory(st)) {
            spdlog::error("cupdrop: asset folder {}: not a folder", assets);
            return false;
        }
    }

    // Then the engine, which starts the process-wide state (clock, pointer,
    // screen, device) afresh, and the window, which sets the screen's size.
    engine_ = std::make_unique<Engine>(options_.headless);
    if (!options_.headless && !OpenWindow(false)) return false;
    // Without a window nothing else sets the screen metrics, and the level
    // camera fits to them from the first level on.
    if (!window_) engine::Screen::SetSize(options_.windowWidth, options_.windowHeight);
    engine::Random::InitState(options_.seed.value_or(static_cast<uint64_t>(std::random_device{}())));
    RegisterGameTypes();
    engine::ShutdownSignal::Install();

    // The chosen language is the desktop player's language setting too, which
    // the shop's names follow.
    const bool english = options_.language == "en";
    CommonFunction::SetScreenLanguage(english ? EAppLanguage::English : EAppLanguage::Chinese);
    engine::DeviceServices::Instance().SetSystemLanguageText(std::string(english ? "en" : "zh"));
    try {
        engine::PreferencesStore::Open(
            engine::DataFolder::Current().PathOf(engine::PreferencesStore::kFileName));
    } catch (const std::exception& e) {
        spdlog::error("cupdrop: {}", e.what());
        return false;
    }

    engine::ResourceLoader::Instance().SetRoot(assets);
    engine::SpriteLibrary::SetAssetRoot(assets);
    engine_->AddSystem(std::make_unique<engine::PlatformSystem>(*engine_));
    // Before the main scene loads: the bridge keeps the first activity it meets.
    if (options_.sdkSimulator) {
        // Install reads the packaged remote configuration unless one was given.
        try {
            if (!options_.remoteConfig.empty()) SdkSimulator::SetRemoteConfigFile(options_.remoteConfig);
            SdkSimulator::SetNoAds(options_.noAds);
            SdkSimulator::Install();
        } catch (const engine::LoadError& e) {
            spdlog::error("cupdrop: {}", e.what());
            return false;
        }
        SdkSimulator::AttachTo(*engine_);
        simulatorInstalled_ = true;
    }
    if (window_) engine_->AddSystem(std::make_unique<engine::InputSystem>(*engine_, window_.get()));
    // Presses reach colliders first (the container is dragged), then the UI.
    auto* physics = engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
    physics->SetPointerSource([](engine::PhysicsPointerSample& s) {
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return false;
        engine::Vector2 p = engine::Input::pointerPosition();
        engine::Ray r = cam->ScreenPointToRay(engine::Vector3{p.x, p.y, 0});
        s.held = engine::Input::pointerDown();
        s.rayOrigin = r.origin;
        s.rayDirection = r.direction;
        return true;
    });
    engine_->AddSystem(std::make_unique<engine::EventSystem>());
    engine_->AddSystem(std::make_unique<engine::TweenSystem>());
    // Headless runs keep a silent audio system, so that what would have sounded can be read.
    engine_->AddSystem(std::make_unique<engine::AudioSystem>(assets, !options_.headless));
    if (!options_.headless) {
        if (!OpenRenderer(false)) {
            spdlog::error("cupdrop: the renderer could not start; the game cannot show its window. Run with --headless "
                          "to play without one.");
            noWindow_ = true;
            return false;
        }
    }
    // A new game starts with no screen showing, whatever an earlier game in
    // this process left open (the list outlives the scene).
    UIManager& ui = UIManager::Instance();
    while (ui.ShowingViewCount() > 0) ui.CloseUI(ui.showingViews().front());
    engine::PrefabLoader loader(assets);
    try {
        loader.LoadSceneAsset(engine_->scene(), engine_->templates(), options_.scene);
    } catch (const engine::LoadError& e) {
        spdlog::error("{}", e.what());
        return false;
    }
    return true;
}

int GameApp::RunScript(std::istream& script, std::ostream& out) {
    if (!Setup()) return noWindow_ ? kNoWindowExit : 2;
    return RunScriptNow(script, out);
}

std::unique_ptr<engine::AutomationDriver> GameApp::MakeDriver() {
    auto driver = std::make_unique<engine::AutomationDriver>(*engine_);
    engine::AddPreferenceCommands(*driver);
    AddGameDriverCommands(*driver, *engine_);
    AddSdkDriverCommands(*driver, *engine_);
    driver->Register("screenshot", "screenshot FILE", [this](const std::vector<std::string>& a) {
        if (a.size() != 1) throw engine::DriverError("usage: screenshot FILE");
        if (!Screenshot(a[0])) throw engine::DriverError("the screenshot could not be written");
        return engine::Json{{"file", a[0]}};
    });
    return driver;
}

int GameApp::RunScriptNow(std::istream& script, std::ostream& out) {
    int rc = MakeDriver()->Run(script, out);
    engine_->Shutdown();
    return rc;
}

#ifdef __EMSCRIPTEN__
namespace {

// The game the page talks to (web/shell.html), once its frames run.
GameApp* pageApp = nullptr;
std::unique_ptr<engine::AutomationDriver> pageDriver;
int pageLine = 0;

// Tells the page that a frame ended (its writes are committed), so that it
// can copy the data folder into the browser's storage.
void AfterPageFrame() {
    EM_ASM({
        if (Module.cupdropAfterFrame) Module.cupdropAfterFrame();
    });
}

// One frame from the browser's frame callback, on its clock.
void BrowserFrame(void* arg) {
    static double lastMs = -1;
    auto* app = static_cast<GameApp*>(arg);
    const double nowMs = emscripten_get_now();
    const float real = lastMs < 0 ? 0.0f : static_cast<float>((nowMs - lastMs) / 1000.0);
    lastMs = nowMs;
    engine::Engine& engine = app->engine();
    try {
        engine.RunWallClockFrame(real);
    } catch (const engine::LoadError& e) {
        spdlog::error("cupdrop: cannot go on: {}", e.what());
        engine.RequestQuit();
    }
    if (engine.quitRequested()) {
        emscripten_cancel_main_loop();
        engine.Shutdown();
        engine::PreferencesStore::CloseInstance();
    }
    AfterPageFrame();
}

}  // namespace

// The automation driver from the page: one command line in, its JSON answer
// out ("" for a blank or comment line). The answer lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cupdrop_command(const char* line) {
    static std::string answer;
    answer.clear();
    if (!pageApp || pageApp->engine().quitRequested()) {
        answer = engine::Json{{"ok", false}, {"error", "the game is not running"}}.dump();
        return answer.c_str();
    }
    try {
        if (!pageDriver) pageDriver = pageApp->MakeDriver();
        std::ostringstream out;
        bool failed = false;
        const bool goOn = pageDriver->RunLine(line ? line : "", ++pageLine, out, failed);
        answer = out.str();
        while (!answer.empty() && answer.back() == '\n') answer.pop_back();
        // "quit" ends the game as it ends a script: the next frame stops and commits.
        if (!goOn && !failed) pageApp->engine().RequestQuit();
    } catch (const std::exception& e) {
        answer = engine::Json{{"line", pageLine}, {"ok", false}, {"error", e.what()}}.dump();
    }
    AfterPageFrame();
    return answer.c_str();
}

// The page is being hidden or left: what is buffered goes to the data folder now.
extern "C" EMSCRIPTEN_KEEPALIVE void cupdrop_flush() {
    if (engine::PreferencesStore::HasInstance()) engine::PreferencesStore::Instance().Commit();
}
#endif

int GameApp::Run() {
    if (!Setup()) return noWindow_ ? kNoWindowExit : 2;

    if (!options_.script.empty()) {
        if (options_.script == "-") {
            // Read straight from the descriptor: a wait there ends on SIGTERM.
            int rc = MakeDriver()->RunDescriptor(STDIN_FILENO, std::cout);
            engine_->Shutdown();
            return rc;
        }
        std::ifstream in(options_.script);
        if (!in) {
            spdlog::error("cannot open script {}", options_.script);
            return 2;
        }
        return RunScriptNow(in, std::cout);
    }

    // Packaged content refused at start-up (a table or level that breaks the
    // rules) ends the run with its message and exit code 2, not an abort.
    try {
        if (options_.headless) {
            double limit = options_.runSeconds > 0 ? options_.runSeconds : 10.0;
            engine_->RunFor(static_cast<float>(limit));
            spdlog::info("headless run finished after {:.1f} s of game time, {} frames", engine::Time::time(),
                         engine::Time::frameCount());
        } else {
#ifdef __EMSCRIPTEN__
            // The page must not block: the browser calls each frame. This does not return.
            pageApp = this;
            emscripten_set_main_loop_arg(BrowserFrame, this, 0, 1);
#else
            engine_->Run();
#endif
        }
    } catch (const engine::LoadError& e) {
        spdlog::error("cupdrop: cannot go on: {}", e.what());
        engine_->Shutdown();
        return 2;
    }
    engine_->Shutdown();
    return 0;
}
