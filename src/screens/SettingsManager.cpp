/*
 * Keeps the sound and vibration switches in step with their stored values. Awake connects the
 * buttons, Start brings the off marks and the music in line with what was stored, and each press
 * then flips the stored value together with what shows it. The store is the only record of a
 * switch's state: no copy is kept here, so every press reads it afresh.
 */
#include "screens/SettingsManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "sdk/InlandSdkTools.h"

namespace {

// The fields refer to plain objects, so the Button is looked up on each; a missing object or
// Button is skipped.
void WireSettingsButton(const engine::Ref<engine::GameObject>& obj, SettingsManager* target,
                        void (SettingsManager::*handler)()) {
    engine::GameObject* g = obj.Get();
    if (engine::Button* b = g ? g->GetComponent<engine::Button>() : nullptr) b->onClick.Add(target, handler);
}

}  // namespace

void SettingsManager::Reflect(engine::TypeBuilder<SettingsManager>& t) {
    t.Field("SfxButton", &SettingsManager::SfxButton)
        .Field("VibrationButton", &SettingsManager::VibrationButton)
        .Field("audio_bgm", &SettingsManager::audio_bgm)
        .Field("UserCenterButton", &SettingsManager::UserCenterButton);
}

void SettingsManager::Awake() {
    WireSettingsButton(SfxButton, this, &SettingsManager::SFX);
    WireSettingsButton(VibrationButton, this, &SettingsManager::Vibration);
    WireSettingsButton(UserCenterButton, this, &SettingsManager::UserCenter);
}

void SettingsManager::Start() {
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    const bool soundOff = prefs.GetInt(kSoundKey) == 1;
    ShowOffMark(SfxButton, soundOff);
    // Only muting is applied here; with sound on, the music source keeps the mute setting it
    // already has.
    if (soundOff) MuteMusic(true);
    ShowOffMark(VibrationButton, prefs.GetInt(kVibrationKey) == 1);
}

void SettingsManager::SFX() {
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    // Read before the write below, since the mark, the new value and the mute all derive from the
    // old state. With 0 stored, wasOff is false: the mark shows, 1 is stored and the music is
    // muted.
    const bool wasOff = prefs.GetInt(kSoundKey) != 0;
    ShowOffMark(SfxButton, !wasOff);
    prefs.SetInt(kSoundKey, wasOff ? 0 : 1);
    MuteMusic(!wasOff);
}

void SettingsManager::Vibration() {
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    const bool wasOff = prefs.GetInt(kVibrationKey) != 0;
    ShowOffMark(VibrationButton, !wasOff);
    prefs.SetInt(kVibrationKey, wasOff ? 0 : 1);
}

void SettingsManager::UserCenter() {
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->showUserCenter();
}

// Child order matters: index 1 is the second child, so reordering a button's children would toggle
// the wrong object.
void SettingsManager::ShowOffMark(const engine::Ref<engine::GameObject>& button, bool off) {
    engine::GameObject* g = button.Get();
    engine::Transform* mark = g ? g->transform()->GetChild(1) : nullptr;
    if (mark) mark->gameObject()->SetActive(off);
}

void SettingsManager::MuteMusic(bool mute) {
    if (engine::AudioSource* music = audio_bgm.Get()) music->SetMute(mute);
}
