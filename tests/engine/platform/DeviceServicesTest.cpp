/*
 * Checks the device services: language detection, recorded vibrations and opened URLs, and screen
 * metrics. Locale parsing is tested on plain text, the rest through the shared DeviceServices
 * instance. Since that instance, the environment and the Screen metrics outlive a test, the
 * fixture resets the instance and puts the locale variables back around each one.
 */
#include "engine/platform/DeviceServices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct LanguageCase {
    const char* text;
    SystemLanguage language;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// The locale text as a test name: letters and digits kept, the rest '_'.
std::string LocaleName(const ::testing::TestParamInfo<LanguageCase>& info) {
    // The test framework accepts only letters, digits and underscores in these names, so
    // "zh_CN.UTF-8" becomes "zh_CN_UTF_8". Two locales that map to the same name would clash.
    std::string name = info.param.text;
    // The cast matters because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // An empty test name is not allowed, and the empty locale is one of the cases.
    return name.empty() ? "Empty" : name;
}

class DeviceLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DeviceLanguage, IsParsedFromTheLocale) {
    EXPECT_EQ(DeviceServices::ParseLanguage(GetParam().text), GetParam().language) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DeviceLanguage,
    ::testing::Values(LanguageCase{"zh_CN.UTF-8", SystemLanguage::Chinese},
                      LanguageCase{"zh_TW.Big5", SystemLanguage::Chinese}, LanguageCase{"zh", SystemLanguage::Chinese},
                      LanguageCase{"ZH_cn", SystemLanguage::Chinese},
                      LanguageCase{"en_US.UTF-8", SystemLanguage::English},
                      LanguageCase{"de_DE@euro", SystemLanguage::German}, LanguageCase{"de-AT", SystemLanguage::German},
                      LanguageCase{"fr_FR.UTF-8", SystemLanguage::Other}, LanguageCase{"C", SystemLanguage::Other},
                      LanguageCase{"C.UTF-8", SystemLanguage::Other}, LanguageCase{"POSIX", SystemLanguage::Other},
                      LanguageCase{"", SystemLanguage::Other}, LanguageCase{"zhx_CN", SystemLanguage::Other}),
    LocaleName);

// Saves and restores the locale variables around each test.
class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A variable that is unset gets no entry in the map, which is how TearDown knows to remove
        // it instead of setting it.
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_[name] = v;
        DeviceServices::Instance().Reset();
    }
    void TearDown() override {
        for (const char* name : kNames) {
            auto it = saved_.find(name);
            if (it == saved_.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
        // Drops any language override, counts and screen sizes the test left in the shared
        // instance.
        DeviceServices::Instance().Reset();
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> saved_;
    DeviceServices& device = DeviceServices::Instance();
};

TEST_F(DeviceServicesTest, LanguageComesFromTheEnvironmentInPosixOrder) {
    // Both stronger variables are cleared first, or the machine's own settings could hide LANG.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::German);

    setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::German);

    // LC_MESSAGES now beats LANG, while the empty LC_ALL is still passed over.
    setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::English);

    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::Chinese);
    EXPECT_EQ(device.systemLanguageText(), "zh_CN.UTF-8");

    // An explicit text beats even LC_ALL; nullopt removes it and the environment counts again.
    device.SetSystemLanguageText("en_US");
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::English);
    device.SetSystemLanguageText(std::nullopt);
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::Chinese);
}

TEST_F(DeviceServicesTest, StandInsRecordWhatWasAskedAndReset) {
    Log::Init(true);
    // Lines captured earlier would otherwise be included in the count below.
    Log::ClearCaptured();
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    device.Vibrate();
    device.Vibrate();
    device.OpenURL("https://example.org/rate?id=1");
    device.OpenURL("market://details?id=game");
    EXPECT_EQ(device.vibrateCount(), 2);
    EXPECT_EQ(device.openUrlCount(), 2);
    EXPECT_EQ(device.lastUrl(), "market://details?id=game");

    auto lines = Log::TakeCaptured();
    int vibrateLines = 0;
    // The comparison adds 1 for each line that matches exactly, so other log output does not
    // disturb the count.
    for (auto& l : lines) vibrateLines += l == "debug: vibrate";
    EXPECT_EQ(vibrateLines, 2);

    device.SetSystemLanguageText("de");
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::German);
    // Reset clears the counts, the URL and the language override but leaves the environment alone,
    // so the answer returns to the Chinese set through LC_ALL.
    device.Reset();
    EXPECT_EQ(device.vibrateCount(), 0);
    EXPECT_EQ(device.openUrlCount(), 0);
    EXPECT_EQ(device.lastUrl(), "");
    EXPECT_EQ(device.systemLanguage(), SystemLanguage::Chinese);
}

TEST_F(DeviceServicesTest, ScreenAndSafeAreaAreTheEngineScreenMetrics) {
    // These are the defaults that the Reset in SetUp has put back.
    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    EXPECT_EQ(device.safeArea(), (Rect{0, 0, 720, 1280}));

    // With no safe area set, it covers the whole new screen.
    device.SetScreenSize(1080, 2400);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(device.safeArea(), (Rect{0, 0, 1080, 2400}));

    // The area starts at 60 and is 2250 high, which leaves 2400 - 60 - 2250 = 90 units at the
    // other end.
    device.SetSafeArea(Rect{0, 60, 1080, 2250});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 60, 1080, 2250}));
    // The window layer setting the engine's metrics is seen here too.
    Screen::SetSize(600, 800);
    EXPECT_EQ(device.screenWidth(), 600);

    // The device and Screen share one set of metrics, so this reset must show through Screen as
    // well.
    device.Reset();
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 720, 1280}));
}

}  // namespace
}  // namespace engine
