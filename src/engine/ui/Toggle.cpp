/*
 * Keeps an on/off value, shows it by fading a graphic, and reconciles it with an optional group.
 * Clicks and submits go through InternalToggle, while Set applies the group's rule before it
 * updates the graphic and calls the handlers. Membership follows the enabled state: OnEnable
 * registers and OnDisable unregisters, with group_ kept in between.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    // Loading and copying set the value quietly, as authored.
    t.Property<bool>(
         "isOn", [](const Toggle& x) { return x.isOn(); },
         [](Toggle& x, const bool& v) {
             x.isOn_ = v;
             x.PlayEffect();
         })
        .Field("graphic", &Toggle::graphic_)
        .Field("group", &Toggle::group_);
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    PlayEffect();
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic_.Get()) g->SetFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group_.Get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Switching off the last active toggle is undone here unless the group allows it; isOn_ is
        // written first so the group sees the new value.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect();
    // Handlers get the value the group left, not the one requested.
    if (sendCallback) onValueChanged.InvokeGuarded("A toggle handler", isOn_);
}

void Toggle::SetToggleGroup(ToggleGroup* g, bool setMember) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    // With setMember false, group_ survives, so OnEnable can rejoin after OnDisable has passed
    // null.
    if (setMember) group_ = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::InternalToggle() {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) { InternalToggle(); }
void Toggle::OnSubmit() { InternalToggle(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(group_.Get(), false);
    PlayEffect();
}

void Toggle::OnDisable() {
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(); }

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) {
        g->UnregisterToggle(this);
        g->EnsureValidState();
    }
}

}  // namespace engine
