// Button: a Selectable that raises onClick when clicked (released over itself
// after a press on itself, with no drag in between) while interactable. The
// pointer reactions and the submit reaction are virtual so that a game button
// can add to them or replace them.
#pragma once

#include "engine/core/Delegate.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    CUPDROP_COMPONENT(Button)
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Keyboard or controller confirm: a click.
    void OnSubmit() override;

protected:
    void Press();
};

}  // namespace engine
