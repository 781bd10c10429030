// UIButton: the toolkit button with its click sound (by name from the
// "Sound/" folder, silent while the sound switch is off), an optional click
// cool-down run on the scheduler, and hover and press callbacks.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Button.h"

class UIButton : public engine::Button {
    CUPDROP_COMPONENT(UIButton)
public:
    static void Reflect(engine::TypeBuilder<UIButton>& t);

    static constexpr const char* DEFAULT_BTN_SOUND = "click";
    // Taps sit under the music and the level's sounds.
    static constexpr float kClickVolume = 0.6f;

    std::function<void(bool)> onHover;
    std::function<void(bool)> onPress;

    float CDTimer() const { return _cdTimer; }
    void SetCDTimer(float value);

    void SetBtnNeedSound(bool needSound);
    void SetBtnSound(const std::string& sound, bool needSound = true);
    void PlaySound();
    void AddSoundListener();
    void RemoveSoundListener();
    void CDControl();
    void EnableBtnClick();

    const std::string& btnSound() const { return _btnSound; }
    bool hasSoundListener() const { return _hasAddListener; }

    void Awake() override;
    void OnDestroy() override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    // Keyboard or controller submit does nothing on these buttons.
    void OnSubmit() override {}

private:
    std::string _btnSound = "Jump_UI";
    bool _hasAddListener = false;
    float _cdTimer = 0;
};
