#include "engine/platform/ShutdownSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <spdlog/spdlog.h>

namespace engine {
namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

struct sigaction g_previous {};
bool g_installed = false;

extern "C" void OnTerminate(int) { g_requested.store(true, std::memory_order_relaxed); }

}  // namespace

bool ShutdownSignal::Install() {
    if (g_installed) return true;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls: the loop polls the flag, it needs no EINTR.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, &g_previous) != 0) {
        spdlog::error("cannot install the SIGTERM handler: {}", std::strerror(errno));
        return false;
    }
    g_installed = true;
    return true;
}

void ShutdownSignal::Uninstall() {
    if (!g_installed) return;
    sigaction(SIGTERM, &g_previous, nullptr);
    g_installed = false;
}

bool ShutdownSignal::Requested() { return g_requested.load(std::memory_order_relaxed); }

void ShutdownSignal::Request() { g_requested.store(true, std::memory_order_relaxed); }

void ShutdownSignal::Clear() { g_requested.store(false, std::memory_order_relaxed); }

}  // namespace engine
