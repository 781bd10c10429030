// SettingsManager: the settings panel that slides out of the play screen. It
// carries the sound switch, the vibration switch and the button to the SDK's
// user centre. The switches are the stored "sfxindex" and "vib" (1 = off),
// which the level's sounds and the failure vibration read for themselves;
// the sound switch also mutes the background music. Each switch's child at
// index 1 is its off mark.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/audio/AudioSource.h"

class SettingsManager : public engine::Component {
    CUPDROP_COMPONENT(SettingsManager)
public:
    static void Reflect(engine::TypeBuilder<SettingsManager>& t);

    static constexpr const char* kSoundKey = "sfxindex";
    static constexpr const char* kVibrationKey = "vib";

    // Scene references, in declared order.
    engine::Ref<engine::GameObject> SfxButton;
    engine::Ref<engine::GameObject> VibrationButton;
    engine::Ref<engine::AudioSource> audio_bgm;
    // The user-centre button; wired when the panel is created.
    engine::Ref<engine::GameObject> UserCenterButton;

    // Toggles sound: the stored value, the off mark and the music.
    void SFX();
    // Toggles vibration: the stored value and the off mark.
    void Vibration();
    void UserCenter();

    void Awake() override;
    void Start() override;

private:
    static void ShowOffMark(const engine::Ref<engine::GameObject>& button, bool off);
    void MuteMusic(bool mute);
};
