#include "engine/core/Check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::atomic<int> g_checkFailures{0};
}

void CheckFailed(const char* what, const char* file, int line) {
    ++g_checkFailures;
    spdlog::error("check failed: {} ({}:{})", what, file, line);
#ifndef NDEBUG
    // Also on standard error: the log may go elsewhere, and this is the last word.
    std::fprintf(stderr, "check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
#endif
}

int CheckFailures() { return g_checkFailures.load(); }

}  // namespace engine
