// Logging through spdlog, plus a capture of recent lines that the automation
// driver reads back with its `log` command.
#pragma once

#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

class Log {
public:
    // Sets up the default logger (console, plus capture). Safe to call twice.
    static void Init(bool quietConsole = false);
    // Lines logged since the last call, oldest first, as "level: text".
    static std::vector<std::string> TakeCaptured();
    static void ClearCaptured();
};

}  // namespace engine
