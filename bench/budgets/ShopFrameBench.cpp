// Frame time of the busiest screen, the shop: the real game set up as the
// executable sets it up, the shop opened from the play screen's button, then
// one engine frame per iteration. Headless frames are the game's own work
// (input, physics, updates, tweens, the UI); windowed frames add drawing and
// the copy into a real window (SDL's offscreen driver when there is no
// display). The goal is under 2 ms of CPU time a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceServices.h"
#include "sdksim/SdkSimulator.h"

namespace {

namespace fs = std::filesystem;

class TempData {
public:
    TempData() {
        char tmpl[] = "/tmp/cupdrop-budget-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (made) path_ = made;
    }
    ~TempData() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One driver line; false (and the reason) when its answer is not ok.
bool RunLine(engine::AutomationDriver& driver, const std::string& line, std::string& why) {
    std::istringstream in(line + "\n");
    std::ostringstream out;
    driver.Run(in, out);
    std::string answer = out.str();
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (j.is_object() && j.value("ok", false)) return true;
    why = line + ": " + answer;
    return false;
}

bool ShopShowing() {
    for (const std::string& name : UIManager::Instance().showingViews())
        if (name.find("ShopUI") != std::string::npos) return true;
    return false;
}

// range(0): 0 headless, 1 windowed; range(1): 0 play screen, 1 shop.
void BM_Frame(benchmark::State& state) {
    const bool windowed = state.range(0) == 1;
    const bool shop = state.range(1) == 1;
    if (windowed && !getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::Init(true);
    engine::DeviceServices::Instance().Reset();
    TempData data;
    GameOptions o;
    o.headless = !windowed;
    o.seed = 1;
    o.dataDir = (data.path() / "data").string();
    o.assetDir = CUPDROP_ASSET_DIR;
    o.sdkSimulator = true;  // as the executable runs
    {
        auto app = std::make_unique<GameApp>(o);
        if (!app->Setup()) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        auto driver = app->MakeDriver();
        std::string why;
        // Start-up, then long enough for the first level's entry to settle.
        if (!RunLine(*driver, "frames 120", why) ||
            (shop && (!RunLine(*driver, "tap /Canvas/Top/btn_shop", why) || !RunLine(*driver, "frames 120", why)))) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (shop != ShopShowing()) {
            state.SkipWithError(shop ? "the shop did not open" : "a screen other than play is showing");
            return;
        }
        engine::Engine& eng = app->engine();
        for (auto _ : state) eng.RunFrame(engine::Engine::kHeadlessFrame);
        if (shop && !ShopShowing()) state.SkipWithError("the shop closed while it was timed");
        state.SetLabel(std::string(windowed ? "windowed" : "headless") + (shop ? " shop" : " play"));
        driver.reset();
        app.reset();
    }
    SdkSimulator::Uninstall();
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"windowed", "shop"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
