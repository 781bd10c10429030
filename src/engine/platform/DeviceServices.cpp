/*
 * Answers for the device through one shared instance, counting vibrations and URL requests and
 * logging them instead of carrying them out. The language text is the override when there is one,
 * else the environment, read afresh on each call. The process reset registered below clears the
 * counters, last URL and override but leaves the screen alone.
 */
#include "engine/platform/DeviceServices.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {
// A new engine meets the device as the process started: no vibrations or URLs
// counted, the system's own language.
[[maybe_unused]] const bool g_deviceResetRegistered =
    AddProcessReset([] { DeviceServices::Instance().ResetServices(); });
}  // namespace

DeviceServices& DeviceServices::Instance() {
    static DeviceServices services;
    return services;
}

std::string DeviceServices::systemLanguageText() const {
    // An override holding empty text still counts as set, hides the environment and parses as
    // Other.
    if (languageOverride_) return *languageOverride_;
    // The POSIX order of precedence for the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

SystemLanguage DeviceServices::systemLanguage() const { return ParseLanguage(systemLanguageText()); }

SystemLanguage DeviceServices::ParseLanguage(std::string_view localeText) {
    // Only the leading letters count: "zh_TW.UTF-8" stops at the underscore and gives "zh", while
    // "C.UTF-8" gives "c" and so Other.
    size_t end = 0;
    while (end < localeText.size() && std::isalpha(static_cast<unsigned char>(localeText[end]))) ++end;
    std::string code;
    for (char c : localeText.substr(0, end)) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code == "zh") return SystemLanguage::Chinese;
    if (code == "en") return SystemLanguage::English;
    if (code == "de") return SystemLanguage::German;
    return SystemLanguage::Other;
}

void DeviceServices::SetSystemLanguageText(std::optional<std::string> text) { languageOverride_ = std::move(text); }

void DeviceServices::Vibrate() {
    ++vibrateCount_;
    spdlog::debug("vibrate");
}

void DeviceServices::OpenURL(std::string_view url) {
    ++openUrlCount_;
    lastUrl_ = std::string(url);
    spdlog::info("open URL: {}", lastUrl_);
}

void DeviceServices::Reset() {
    ResetServices();
    Screen::SetSize(kDefaultWidth, kDefaultHeight);
    Screen::ClearSafeArea();
}

void DeviceServices::ResetServices() {
    vibrateCount_ = 0;
    openUrlCount_ = 0;
    lastUrl_.clear();
    languageOverride_.reset();
}

}  // namespace engine
