/*
 * Sends log lines to the console and to a bounded in-memory list that can be drained later. Init
 * builds one spdlog logger over both sinks and makes it the default, so ordinary spdlog calls
 * reach both. Before Init there is no capture sink, and taking or clearing lines does nothing.
 */
#include "engine/core/Log.h"

#include "engine/core/Delegate.h"

#include <deque>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

// Call this only from inside a catch block: the bare throw rethrows the exception being handled,
// and with none in flight it ends the process.
void ReportCallbackFailure(const char* what) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("{} failed: {}", what, e.what());
    } catch (...) {
        spdlog::error("{} failed", what);
    }
}

namespace {

// Keeps the last lines in memory; bounded so a chatty run cannot grow it forever.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out(lines_.begin(), lines_.end());
        lines_.clear();
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

protected:
    // base_sink already holds mutex_ when it calls this, so locking it here again would deadlock.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string line(spdlog::level::to_string_view(msg.level).data(),
                         spdlog::level::to_string_view(msg.level).size());
        line += ": ";
        line.append(msg.payload.data(), msg.payload.size());
        lines_.push_back(std::move(line));
        // The 4097th line pushes out the oldest.
        if (lines_.size() > kMaxLines) lines_.pop_front();
    }
    void flush_() override {}

private:
    static constexpr size_t kMaxLines = 4096;
    std::deque<std::string> lines_;
};

std::shared_ptr<CaptureSink>& Capture() {
    static std::shared_ptr<CaptureSink> sink;
    return sink;
}

}  // namespace

void Log::Init(bool quietConsole) {
    if (Capture()) return;
    Capture() = std::make_shared<CaptureSink>();
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    // Only the console is limited to warnings; the capture still receives debug and info lines.
    if (quietConsole) console->set_level(spdlog::level::warn);
    auto logger = std::make_shared<spdlog::logger>("cupdrop", spdlog::sinks_init_list{console, Capture()});
    logger->set_level(spdlog::level::debug);
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    spdlog::set_default_logger(logger);
}

std::vector<std::string> Log::TakeCaptured() {
    if (!Capture()) return {};
    return Capture()->Take();
}

void Log::ClearCaptured() {
    if (Capture()) Capture()->Clear();
}

}  // namespace engine
