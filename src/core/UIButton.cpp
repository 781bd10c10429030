/*
 * Hangs the click sound and the cool-down on the button's click event, and passes pointer events
 * on to optional callbacks. A click with a cool-down set stops the target graphic from taking
 * raycasts and schedules a one-shot timer that turns them on again. Awake adds the listeners, and
 * OnDestroy removes them together with a timer still pending.
 */
#include "core/UIButton.h"

#include "core/GameSound.h"
#include "core/Scheduler.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

void UIButton::Reflect(engine::TypeBuilder<UIButton>& t) {
    t.Field("_btnSound", &UIButton::_btnSound).Field("_cdTimer", &UIButton::_cdTimer);
}

void UIButton::Awake() {
    engine::Button::Awake();
    AddSoundListener();
    if (_cdTimer > 0) onClick.Add(this, &UIButton::CDControl);
}

void UIButton::OnDestroy() {
    RemoveSoundListener();
    if (_cdTimer > 0) onClick.Remove(this, &UIButton::CDControl);
    // Done whatever _cdTimer holds, since the cool-down may have been set to 0 while a timer was
    // still pending.
    Scheduler::Instance().RemoveTimer(Scheduler::OnScheduler::Bind(this, &UIButton::EnableBtnClick));
}

void UIButton::SetCDTimer(float value) {
    // The listener changes only when the value crosses between off and positive: going from 0.5 to
    // 2 keeps the one already there. A timer already running keeps its old delay.
    if (_cdTimer > 0 && !(value > 0)) onClick.Remove(this, &UIButton::CDControl);
    if (!(_cdTimer > 0) && value > 0) onClick.Add(this, &UIButton::CDControl);
    _cdTimer = value;
}

void UIButton::AddSoundListener() {
    // The flag allows one sound listener at a time, so repeated calls do not make a click sound
    // twice.
    if (_hasAddListener) return;
    onClick.Add(this, &UIButton::PlaySound);
    _hasAddListener = true;
}

void UIButton::RemoveSoundListener() {
    if (!_hasAddListener) return;
    onClick.Remove(this, &UIButton::PlaySound);
    _hasAddListener = false;
}

void UIButton::SetBtnNeedSound(bool needSound) {
    if (needSound)
        AddSoundListener();
    else
        RemoveSoundListener();
}

void UIButton::SetBtnSound(const std::string& sound, bool needSound) {
    // An empty name keeps the current sound, so a caller can change needSound alone.
    if (!sound.empty()) _btnSound = sound;
    SetBtnNeedSound(needSound);
}

// Every tap is heard, unless the player switched sound off.
void UIButton::PlaySound() {
    if (_btnSound.empty()) _btnSound = DEFAULT_BTN_SOUND;
    PlayNamedSound(_btnSound, kClickVolume);
}

void UIButton::CDControl() {
    if (engine::Graphic* g = targetGraphic()) g->SetRaycastTarget(false);
    auto enable = Scheduler::OnScheduler::Bind(this, &UIButton::EnableBtnClick);
    // AddTimer drops a timer equal to a pending one, so the old one goes first to restart the
    // wait. With a cool-down of 1, calls at 5.0 and 5.4 enable the button at 6.4, not 6.0.
    Scheduler::Instance().RemoveTimer(enable);
    Scheduler::Instance().AddTimer(_cdTimer, false, enable);
}

void UIButton::EnableBtnClick() {
    if (engine::Graphic* g = targetGraphic()) g->SetRaycastTarget(true);
}

void UIButton::OnPointerEnter(engine::PointerEventData& e) {
    engine::Button::OnPointerEnter(e);
    // Calling an empty std::function throws, hence the test here and in the three handlers below.
    if (onHover) onHover(true);
}
void UIButton::OnPointerExit(engine::PointerEventData& e) {
    engine::Button::OnPointerExit(e);
    if (onHover) onHover(false);
}
void UIButton::OnPointerDown(engine::PointerEventData& e) {
    engine::Button::OnPointerDown(e);
    if (onPress) onPress(true);
}
void UIButton::OnPointerUp(engine::PointerEventData& e) {
    engine::Button::OnPointerUp(e);
    if (onPress) onPress(false);
}
