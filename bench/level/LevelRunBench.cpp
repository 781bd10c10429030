// A level played headless through the driver, as the tests and the level
// checker play it: built, poured by its recorded solution, and run on until
// its result screen is up. The goal is at least 200 times faster than real
// time (x_realtime: game seconds per wall-clock second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "PlaySession.h"
#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "level/SceneMangment.h"

namespace {

// A plain level, a group of two with a teleport, the most balls.
constexpr const char* kRunLevels[] = {"levels/level01", "levels/level26", "levels/level27"};

void BM_HeadlessLevel(benchmark::State& state) {
    const std::string level = kRunLevels[state.range(0)];
    engine::Log::Init(true);
    std::vector<std::string> solution = levelcheck::ReadSolution(CUPDROP_ASSET_DIR, level);
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        levelcheck::ResetProcessState();
        levelcheck::TempFolder data;
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (data.path() / "data").string();
        o.assetDir = CUPDROP_ASSET_DIR;
        GameApp app(o);
        if (!app.Setup()) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        auto driver = app.MakeDriver();
        levelcheck::LineRunner lines(*driver);
        lines.Run("frames 1");
        lines.Run("level " + level);
        std::string press;
        if (SceneMangment* levels = SceneMangment::Instance())
            if (engine::GameObject* built = levels->CurrentLevel()) press = levelcheck::PressPath(*built);
        state.ResumeTiming();

        double t0 = engine::Time::time();
        auto w0 = std::chrono::steady_clock::now();
        for (const std::string& line : solution) lines.Run(levelcheck::FillPress(line, press));
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        gameSeconds += engine::Time::time() - t0;

        state.PauseTiming();
        ++runs;
        lines.Run("state");
        if (lines.answer.is_object() && lines.answer.value("completed", false)) ++won;
        state.ResumeTiming();
    }
    state.SetLabel(levelcheck::ShortName(level));
    state.counters["game_s"] = gameSeconds / runs;
    state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["won"] = static_cast<double>(won) / runs;
}
BENCHMARK(BM_HeadlessLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
