// Taps are heard: every button of the game carries a click that names a sound
// file, a tap plays it once, and the sound switch silences it.
#include <filesystem>
#include <string>
#include <vector>

#include "GameScenario.h"
#include "core/ResourceManager.h"
#include "core/UIButton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferencesStore.h"

namespace {

using scenario::Json;
namespace fs = std::filesystem;

const char* kClick = "Sound/Jump_UI.ogg";
const std::string kDrawer = "/Canvas/Top/Setting/settingPanel";
const std::string kSound = kDrawer + "/SfxButton";

class ButtonSound : public scenario::GameScenario {
protected:
    uint64_t Clicks() { return Sound(State(), kClick); }
    void Tap(const std::string& path) {
        Json j = One("tap " + path);
        EXPECT_EQ(j["reached"], true) << path << ": " << j.dump();
    }
};

TEST_F(ButtonSound, EveryButtonOfTheGameHasAClickThatNamesASoundFile) {
    engine::Scene& scene = app_->engine().scene();
    std::vector<engine::Button*> buttons;
    for (size_t i = 0; i < scene.rootCount(); ++i)
        for (engine::Button* b : scene.root(i)->GetComponentsInChildren<engine::Button>(true)) buttons.push_back(b);
    // The play screen, its drawer and every screen the main scene carries.
    ASSERT_GT(buttons.size(), 20u);
    for (engine::Button* b : buttons) {
        SCOPED_TRACE(b->gameObject()->Path());
        auto* button = dynamic_cast<UIButton*>(b);
        ASSERT_NE(button, nullptr) << "a plain button has no click";
        // Buttons of screens not shown yet take their click when they first wake.
        if (b->gameObject()->activeInHierarchy()) {
            EXPECT_TRUE(button->hasSoundListener());
        }
        std::shared_ptr<engine::AudioClip> clip = ResourceManager::Instance()->LoadAudioClip(button->btnSound());
        ASSERT_NE(clip, nullptr) << button->btnSound();
        EXPECT_TRUE(fs::exists(fs::path(options_.assetDir) / clip->path)) << clip->path;
    }
    // A button whose name was cleared falls back to the toolkit's default, which has its file too.
    EXPECT_NE(ResourceManager::Instance()->LoadAudioClip(UIButton::DEFAULT_BTN_SOUND), nullptr);
}

TEST_F(ButtonSound, ATapClicksOnceAndTheSoundSwitchSilencesIt) {
    EXPECT_EQ(Clicks(), 0u);
    Tap("/Canvas/Top/btn_setting");
    EXPECT_EQ(Clicks(), 1u);
    One("wait 1.1");  // the drawer slides out
    // Switching sound off is silent already; switching it back on is heard.
    Tap(kSound);
    EXPECT_EQ(engine::PreferencesStore::Instance().GetInt("sfxindex"), 1);
    EXPECT_EQ(Clicks(), 1u);
    Tap("/Canvas/Top/btn_setting");
    EXPECT_EQ(Clicks(), 1u) << "sound is off";
    One("wait 1.1");
    Tap("/Canvas/Top/btn_setting");
    One("wait 1.1");
    Tap(kSound);
    EXPECT_EQ(engine::PreferencesStore::Instance().GetInt("sfxindex"), 0);
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(ButtonSound, AScreenShownLaterClicksToo) {
    Tap("/Canvas/Top/btn_shop");
    One("wait 0.5");
    ASSERT_EQ(State()["screens"]["shop"], true);
    Tap("/Canvas/ShopUI/btn_back");
    EXPECT_EQ(State()["screens"]["shop"], false);
    EXPECT_EQ(Clicks(), 2u);
}

}  // namespace
