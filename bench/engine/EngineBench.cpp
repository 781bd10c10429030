// Frame-loop overhead, tag counting and start-up of the engine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchTargets.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

struct EmptyUpdate : Component {
    void Update() override { benchmark::ClobberMemory(); }
};

// The baseline: the same number of plain virtual calls.
void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objs;
    for (int i = 0; i < state.range(0); ++i) objs.push_back(MakePlain());
    for (auto _ : state)
        for (auto& o : objs) o->Update();
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000);

// What the baseline became when a unity batch put BenchTargets.cpp in this
// file: the compiler sees the one override, guesses it and inlines the call,
// so the "virtual" loop does almost nothing and every ratio to it looks large.
struct SameFilePlain : PlainBase {
    void Update() override { benchmark::ClobberMemory(); }
};
std::unique_ptr<PlainBase> MakeSameFilePlain() { return std::make_unique<SameFilePlain>(); }

void BM_PlainVirtualLoopSameFile(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objs;
    for (int i = 0; i < state.range(0); ++i) objs.push_back(MakeSameFilePlain());
    for (auto _ : state)
        for (auto& o : objs) o->Update();
}
BENCHMARK(BM_PlainVirtualLoopSameFile)->Arg(1000);

// One whole frame (input, Start, Update, sequences, LateUpdate, destroys) with
// 1,000 components that only have an Update; no physics step falls in it.
void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    Engine engine(true);
    for (int i = 0; i < state.range(0); ++i)
        engine.scene().CreateGameObject("obj")->AddComponent<EmptyUpdate>();
    engine.RunFrame(0);
    for (auto _ : state) engine.RunFrame(0);
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(1000);

// The frame and both baselines timed in turns within one run, so the ratios
// see the same machine (a busy neighbour slows all three alike). The counters
// are nanoseconds per pass and the frame's multiple of each loop; the goal is
// frame/plain at most 3.
void BM_FrameOverPlainLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Engine engine(true);
    for (int i = 0; i < n; ++i) engine.scene().CreateGameObject("obj")->AddComponent<EmptyUpdate>();
    std::vector<std::unique_ptr<PlainBase>> plain, sameFile;
    for (int i = 0; i < n; ++i) {
        plain.push_back(MakePlain());
        sameFile.push_back(MakeSameFilePlain());
    }
    engine.RunFrame(0);
    double plainNs = 0, sameFileNs = 0, frameNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& o : plain) o->Update();
        auto t1 = Clock::now();
        engine.RunFrame(0);
        auto t2 = Clock::now();
        for (auto& o : sameFile) o->Update();
        auto t3 = Clock::now();
        plainNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        frameNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        sameFileNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["plain_ns"] = plainNs / passes;
    state.counters["same_file_ns"] = sameFileNs / passes;
    state.counters["frame_ns"] = frameNs / passes;
    state.counters["frame/plain"] = frameNs / plainNs;
    state.counters["frame/same_file"] = frameNs / sameFileNs;
}
BENCHMARK(BM_FrameOverPlainLoop)->Arg(1000);

// The same, with the components allocated one after another (objects made
// first): shows how much of the frame is memory layout rather than loop work.
void BM_FrameWithEmptyUpdatesPacked(benchmark::State& state) {
    Engine engine(true);
    std::vector<GameObject*> objs;
    for (int i = 0; i < state.range(0); ++i) objs.push_back(engine.scene().CreateGameObject("obj"));
    for (GameObject* g : objs) g->AddComponent<EmptyUpdate>();
    engine.RunFrame(0);
    for (auto _ : state) engine.RunFrame(0);
}
BENCHMARK(BM_FrameWithEmptyUpdatesPacked)->Arg(0)->Arg(1000);

// Counting 20 "Ball" objects among N objects: must not depend on N.
void BM_CountBallTags(benchmark::State& state) {
    Engine engine(true);
    const int total = static_cast<int>(state.range(0));
    GameObject* level = engine.scene().CreateGameObject("Level");
    for (int i = 0; i < total; ++i) {
        GameObject* g = engine.scene().CreateGameObject("o", i % 10 == 0 ? nullptr : level);
        if (i < 20) g->SetTag("Ball");
    }
    int n = 0;
    for (auto _ : state) {
        n = engine.scene().CountWithTag("Ball");
        benchmark::DoNotOptimize(n);
    }
    if (n != 20) state.SkipWithError("wrong count");
}
BENCHMARK(BM_CountBallTags)->Arg(50)->Arg(5000);

// Headless start of an empty scene up to the end of its first frame.
void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    RegisterCoreTypes();
    Json scene = Json::parse(R"({"objects": [{"name": "Game Manager"}]})");
    for (auto _ : state) {
        Engine engine(true);
        PrefabLoader loader("assets");
        loader.LoadScene(engine.scene(), engine.templates(), scene, "empty.json");
        engine.RunFrame(Engine::kHeadlessFrame);
        benchmark::DoNotOptimize(engine.scene().rootCount());
    }
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
