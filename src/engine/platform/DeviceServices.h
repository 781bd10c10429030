// What the game asks of the device: its language, vibration, opening a URL,
// the screen size and safe area. On the desktop these are stand-ins that record
// what was asked, so tests and the automation driver can see it.
//
// Screen size and safe area are the engine's Screen metrics (one place for the
// window layer, the canvas and the game to agree on).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Screen.h"

namespace engine {

enum class SystemLanguage { Chinese, English, German, Other };

class DeviceServices {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    static DeviceServices& Instance();

    // From LC_ALL, else LC_MESSAGES, else LANG ("zh_CN.UTF-8" → Chinese), unless
    // SetSystemLanguageText() fixed the text.
    SystemLanguage systemLanguage() const;
    std::string systemLanguageText() const;
    // "zh", "zh_TW.UTF-8", "en-US", "de_DE@euro", ... → its language.
    static SystemLanguage ParseLanguage(std::string_view localeText);
    // Tests and `--language`; none goes back to the environment.
    void SetSystemLanguageText(std::optional<std::string> text);

    // The device's short buzz; counted.
    void Vibrate();
    int vibrateCount() const { return vibrateCount_; }

    // A desktop only logs the address: nothing starts a browser or a shell.
    void OpenURL(std::string_view url);
    int openUrlCount() const { return openUrlCount_; }
    const std::string& lastUrl() const { return lastUrl_; }

    int screenWidth() const { return Screen::width(); }
    int screenHeight() const { return Screen::height(); }
    void SetScreenSize(int width, int height) { Screen::SetSize(width, height); }
    // In pixels, origin bottom-left; the whole screen unless set.
    Rect safeArea() const { return Screen::safeArea(); }
    void SetSafeArea(const Rect& area) { Screen::SetSafeArea(area); }
    void ClearSafeArea() { Screen::ClearSafeArea(); }

    // Counters and recorded values back to nothing; language back to the
    // environment; a 720x1280 portrait screen whose safe area is all of it.
    void Reset();
    // The same without the screen, which a new engine resets to its own start values.
    void ResetServices();

private:
    int vibrateCount_ = 0;
    int openUrlCount_ = 0;
    std::string lastUrl_;
    std::optional<std::string> languageOverride_;
};

}  // namespace engine
