#include "engine/platform/ShutdownSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The self-pipe: the handler writes a byte, a poll on the read end wakes.
// Kept for the life of the process; both ends are non-blocking.
std::atomic<int> g_wakeRead{-1};
std::atomic<int> g_wakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free descriptor");

constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[2] {};
bool g_installed = false;

void Wake() {
    int fd = g_wakeWrite.load(std::memory_order_relaxed);
    if (fd < 0) return;
    const char byte = 1;
    // A full pipe already wakes every reader.
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
}

extern "C" void OnTerminate(int) {
    const int saved = errno;
    g_requested.store(true, std::memory_order_relaxed);
    Wake();
    errno = saved;
}

bool OpenWakePipe() {
    if (g_wakeRead.load() >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        spdlog::error("cannot create the shutdown wake pipe: {}", std::strerror(errno));
        return false;
    }
    g_wakeRead.store(fds[0]);
    g_wakeWrite.store(fds[1]);
    return true;
}

void DrainWakePipe() {
    int fd = g_wakeRead.load();
    if (fd < 0) return;
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

}  // namespace

bool ShutdownSignal::Install() {
    if (g_installed) return true;
    if (!OpenWakePipe()) return false;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // Other interrupted calls (SQLite's, the log's) restart; the waits that
    // must end on a stop watch WakeFd() instead of relying on EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            spdlog::error("cannot install the {} handler: {}", strsignal(kSignals[i]), std::strerror(errno));
            for (size_t j = 0; j < i; ++j) sigaction(kSignals[j], &g_previous[j], nullptr);
            return false;
        }
    }
    g_installed = true;
    return true;
}

void ShutdownSignal::Uninstall() {
    if (!g_installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool ShutdownSignal::Requested() { return g_requested.load(std::memory_order_relaxed); }

void ShutdownSignal::Request() {
    g_requested.store(true, std::memory_order_relaxed);
    Wake();
}

void ShutdownSignal::Clear() {
    g_requested.store(false, std::memory_order_relaxed);
    DrainWakePipe();
}

int ShutdownSignal::WakeFd() { return g_wakeRead.load(); }

}  // namespace engine
