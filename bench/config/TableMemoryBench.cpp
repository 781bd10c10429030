// Peak heap of the table reader, against its bound of 8 bytes for each byte
// of stream plus 16 MB (the stream included): a 2 MB stream of null runs and
// a 20 MB Boolean array (both refused as tables), and tablegen dump of a
// 100,000-record shop table of about 10 MB. The counters are the figures;
// the times are by the way.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <vector>

#include "../../tests/config/HeapCounter.h"
#include "../../tests/config/LargeStreams.h"
#include "../../tools/tablegen/TableJson.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

template <class F>
void Measure(benchmark::State& state, const std::vector<uint8_t>& bytes, F&& run) {
    size_t peak = 0;
    for (auto _ : state) peak = std::max(peak, heap_counter::PeakGrowth([&] { run(bytes); }));
    state.counters["stream_MB"] = bytes.size() / kMB;
    state.counters["peak_MB"] = (peak + bytes.size()) / kMB;  // the stream's bytes included
    state.counters["bound_MB"] = (8.0 * bytes.size() + 16 * kMB) / kMB;
    state.counters["peak_per_byte"] = double(peak + bytes.size()) / bytes.size();
}

void ReadShop(const std::vector<uint8_t>& bytes) {
    try {
        benchmark::DoNotOptimize(TableStream::Read<Assets::Config::ShopDataConfig>(bytes).get());
    } catch (const nrbf::Error&) {
    }
}

void BM_PeakNullRuns(benchmark::State& state) {
    Measure(state, config_test::NullRunStream(size_t(2) << 20), ReadShop);
}
BENCHMARK(BM_PeakNullRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakBooleanArray(benchmark::State& state) {
    Measure(state, config_test::BooleanArrayStream(size_t(20) << 20), ReadShop);
}
BENCHMARK(BM_PeakBooleanArray)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakReadShopTable(benchmark::State& state) {
    Measure(state, TableStream::Write(config_test::LargeShopTable(static_cast<int>(state.range(0)))), ReadShop);
}
BENCHMARK(BM_PeakReadShopTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakDumpShopTable(benchmark::State& state) {
    NullBuffer sink;
    std::ostream out(&sink);
    Measure(state, TableStream::Write(config_test::LargeShopTable(static_cast<int>(state.range(0)))),
            [&](const std::vector<uint8_t>& bytes) { tablegen::DumpTo(bytes, out); });
}
BENCHMARK(BM_PeakDumpShopTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
