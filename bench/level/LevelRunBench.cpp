// A sample level played headless through the driver, as the tests and the
// level checker play it: built, poured by a drag, and run on until its result
// screen is up. The goal is at least 200 times faster than real time
// (x_realtime: game seconds per wall-clock second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

struct Play {
    const char* level;
    const char* script;
};

// The same solutions the level tests replay.
constexpr Play kPlays[] = {
    {"sample1", "drag /LevelParent/sample1/Bucket/Bottom 0.7 0 1.2\nwait 7\n"},
    {"sample2", "drag /LevelParent/sample2/Bucket/Bottom 0.7 0 1.2\nwait 7\n"},
    {"sample3", "drag 0.3 0.5 1.0 0.5 1.2\nwait 7\n"},
};

void BM_HeadlessLevel(benchmark::State& state) {
    const Play& play = kPlays[state.range(0)];
    engine::Log::Init(true);
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("cupdrop_bench_level_" + std::to_string(::getpid()));
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = data.string();
        o.assetDir = CUPDROP_ASSET_DIR;
        GameApp app(o);
        if (!app.Setup()) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        auto driver = app.MakeDriver();
        std::ostringstream out;
        std::istringstream start("frames 1\n");
        driver->Run(start, out);
        state.ResumeTiming();

        double t0 = engine::Time::time();
        auto w0 = std::chrono::steady_clock::now();
        std::istringstream in(std::string("level levels/") + play.level + "\n" + play.script + "state\n");
        driver->Run(in, out);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        gameSeconds += engine::Time::time() - t0;

        state.PauseTiming();
        ++runs;
        if (out.str().find("\"completed\":true") != std::string::npos) ++won;
        driver.reset();
        state.ResumeTiming();
    }
    fs::remove_all(data);
    state.counters["game_s"] = gameSeconds / runs;
    state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["won"] = static_cast<double>(won) / runs;
}
BENCHMARK(BM_HeadlessLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
