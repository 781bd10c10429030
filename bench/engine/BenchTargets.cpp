/*
 * Hands out PlainBase objects whose Update is only a compiler memory barrier.
 */
#include "BenchTargets.h"

#include <benchmark/benchmark.h>

namespace {
struct PlainDerived : PlainBase {
    void Update() override { benchmark::ClobberMemory(); }
};
}  // namespace

std::unique_ptr<PlainBase> MakePlain() { return std::make_unique<PlainDerived>(); }
