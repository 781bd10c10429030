// The scheduler runs at the start of every physics step, so a step with many
// pending but not yet due timers must cost next to nothing (goal: under 10 µs
// for 1,000 timers).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Scheduler.h"
#include "engine/core/Time.h"

namespace {

struct Target {
    int runs = 0;
    void Run() { ++runs; }
};

void BM_SchedulerUpdatePendingTimers(benchmark::State& state) {
    engine::Time::Reset();
    const int count = static_cast<int>(state.range(0));
    std::vector<Target> targets(static_cast<size_t>(count));
    Scheduler scheduler;
    for (int i = 0; i < count; ++i)
        scheduler.AddTimer(1000.0f + static_cast<float>(i), false,
                           Scheduler::OnScheduler::Bind(&targets[static_cast<size_t>(i)], &Target::Run));
    for (auto _ : state) scheduler.Update();
    if (targets[0].runs != 0) state.SkipWithError("a timer ran");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SchedulerUpdatePendingTimers)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
