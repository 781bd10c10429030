// What a frame pays at its end when the game changed some preferences: one
// transaction, fsynced (WAL, synchronous=FULL). The folder is the system's
// temporary directory; set TMPDIR to measure another disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/PreferencesStore.h"

namespace {

std::filesystem::path BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / ("cupdrop-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_CommitTenChanged(benchmark::State& state) {
    auto dir = BenchDir();
    {
        engine::PreferencesStore store(dir / "prefs.db");
        std::string keys[10];
        for (int k = 0; k < 10; ++k) keys[k] = "key_bench_" + std::to_string(k);
        int32_t value = 0;
        for (auto _ : state) {
            ++value;
            for (const std::string& key : keys) store.SetInt(key, value);
            if (!store.Commit()) state.SkipWithError("commit failed");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommitTenChanged)->Unit(benchmark::kMicrosecond);

// Reads are served from memory; for comparison.
void BM_GetInt(benchmark::State& state) {
    auto dir = BenchDir();
    {
        engine::PreferencesStore store(dir / "prefs.db");
        for (int k = 0; k < 30; ++k) store.SetInt("key_" + std::to_string(k), k);
        store.Commit();
        for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("key_playerCoin"));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
