/*
 * Tints a graphic to match pointer and interactable state. The pointer callbacks, SetInteractable,
 * SetTargetGraphic and the enable hooks each update their inputs and then call
 * EvaluateAndTransition. That derives the state afresh from the flags and hands it to
 * DoStateTransition, so no current state is stored that could drift from them. Code that changes
 * an input must make the same call, or the old tint stays.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    // Goes through the setter so that loading a value also retints; the plain fields below are
    // written directly and show at the next evaluation.
    t.Property<bool>(
         "interactable", [](const Selectable& s) { return s.interactable(); },
         [](Selectable& s, const bool& v) { s.SetInteractable(v); })
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Field("transition", &Selectable::transition)
        .Field("normalColor", &Selectable::normalColor)
        .Field("highlightedColor", &Selectable::highlightedColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Field("colorMultiplier", &Selectable::colorMultiplier);
}

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    if (!v) {
        // Drops a held press, so enabling the control again under the pointer gives Highlighted,
        // not Pressed.
        isPointerDown_ = false;
        EventSystem* es = EventSystem::current();
        if (es && gameObject() && es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The old graphic would otherwise keep the tint of the last state.
    if (Graphic* old = targetGraphic_.Get(); old && old != g) old->SetTint(Color::White());
    targetGraphic_ = g;
    EvaluateAndTransition();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!interactable_) return SelectionState::Disabled;
    // Dragging out while held falls back to Normal, and dragging back in presses again, because
    // isPointerDown_ lasts until release.
    if (isPointerDown_ && isPointerInside_) return SelectionState::Pressed;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state) {
    Graphic* g = targetGraphic_.Get();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        g->SetTint(Color::White());
        return;
    }
    Color c = normalColor;
    switch (state) {
        case SelectionState::Normal: c = normalColor; break;
        case SelectionState::Highlighted: c = highlightedColor; break;
        case SelectionState::Pressed: c = pressedColor; break;
        case SelectionState::Disabled: c = disabledColor; break;
    }
    // Alpha is multiplied too: disabledColor's 0.5 with a multiplier of 2 becomes 1.
    g->SetTint({c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier});
}

void Selectable::EvaluateAndTransition() { DoStateTransition(currentSelectionState()); }

void Selectable::Awake() {
    // A graphic that is already set wins over the object's own.
    if (!targetGraphic_.Get() && gameObject()) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { EvaluateAndTransition(); }

void Selectable::OnDisable() {
    // Clears both flags, so the control doesn't come back highlighted or pressed when enabled
    // again.
    isPointerInside_ = false;
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
    isPointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition();
}

}  // namespace engine
