// Table stream speed: writing and reading a 10,000-item shop table (the same
// table the Mono side of bench/config/interop.sh times), and one ownership
// save of a 100-item shop, flushed to disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "config/TableStream.h"
#include "engine/platform/DataFolder.h"

namespace {

using namespace Assets::Config;

// Builds the same table for a given count on each call, with no randomness, so runs compare like
// with like. IDs are consecutive from 1001, which BM_SaveShopConfig relies on when it steps
// through them.
std::shared_ptr<ShopDataConfig> BenchTable(int records) {
    auto t = std::make_shared<ShopDataConfig>();
    for (int i = 0; i < records; ++i) {
        auto r = std::make_shared<ShopData>();
        r->ID = static_cast<uint32_t>(1001 + i);
        r->Describe_CN = "皮肤" + std::to_string(i);
        r->Describe_EN = "Skin " + std::to_string(i);
        r->Icon = "char_" + std::to_string(r->ID);
        r->Model = r->Icon;
        // Cycles through 1, 2, 5: i = 0 gives 1, i = 1 gives 2, i = 2 gives 5, i = 3 gives 1
        // again.
        r->BuyType = i % 3 == 2 ? 5 : i % 3 + 1;
        // Prices climb from 0 to 1900 in steps of 100, then restart at i = 20.
        r->Price = static_cast<uint32_t>(100 * (i % 20));
        r->Type = static_cast<uint32_t>(i % 2 + 1);
        // Every seventh record starts out owned: IDs 1001, 1008, 1015 and so on.
        r->Had = i % 7 == 0 ? 1 : 0;
        t->AddData(r);
    }
    return t;
}

void BM_WriteShopTable(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    auto table = BenchTable(records);
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = TableStream::Write(*table);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(records) * state.iterations());
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteShopTable)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadShopTable(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    // Encoded once, before the loop, so only reading is timed.
    const auto bytes = TableStream::Write(*BenchTable(records));
    for (auto _ : state) {
        auto table = TableStream::Read<ShopDataConfig>(bytes);
        benchmark::DoNotOptimize(table.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(records) * state.iterations());
}
BENCHMARK(BM_ReadShopTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// Marks one item owned and rewrites the shop file: temporary file, flush,
// backup, rename, folder flush.
void BM_SaveShopConfig(benchmark::State& state) {
    // The process ID keeps runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("cupdrop-bench-config-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    engine::DataFolder::SetOverride(folder);
    auto& manager = ConfigManager::Instance();
    // The manager is shared by the whole process, so the table put here is dropped again after the
    // loop.
    manager.ShopData = BenchTable(static_cast<int>(state.range(0)));
    uint32_t id = 1001;
    for (auto _ : state) {
        manager.SaveShopConfig(id);
        // Wraps after the last record: with 100 records the IDs run 1001 to 1100, then return to
        // 1001, so each save names an item in the table.
        id = id == 1001 + state.range(0) - 1 ? 1001 : id + 1;
    }
    state.SetItemsProcessed(state.iterations());
    manager.ShopData.reset();
    // The override is cleared before the folder it names is deleted.
    engine::DataFolder::SetOverride({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveShopConfig)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
