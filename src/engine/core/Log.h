// Logging through spdlog, plus a capture of recent lines that the automation
// driver reads back with its `log` command.
#pragma once

#include <string>
#include <vector>

#include <spdlog/spdlog.h>

// spdlog formats every message through fmt's vformat_to template, which fmt 9
// does not declare as instantiated in its library, though the library holds
// it. Saying so here keeps every file that logs from compiling and optimising
// its own copy of fmt's whole formatter (a fifth of some files' build time).
#if FMT_VERSION >= 90000 && FMT_VERSION < 100000 && !defined(FMT_HEADER_ONLY)
FMT_BEGIN_NAMESPACE
FMT_BEGIN_DETAIL_NAMESPACE
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(type_identity_t<char>)>, locale_ref);
FMT_END_DETAIL_NAMESPACE
FMT_END_NAMESPACE
#endif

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
