// Toggle: an on/off control. A click flips isOn while interactable; its
// graphic (a check mark) is shown exactly while on; onValueChanged tells the
// new value whenever it is set with notification.
//
// In a ToggleGroup (active and enabled) switching one on switches the group's
// others off (each telling its listeners). Switching off the only one that is
// on is refused unless the group allows it: the toggle stays on and its
// listeners are told `true` again, as the common UI toolkits do, so a tap on
// the open tab re-runs the tab's handler. A toggle belongs to its group only
// while it is active and enabled.
#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    CUPDROP_COMPONENT(Toggle)
public:
    static void Reflect(TypeBuilder<Toggle>& t);

    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* g) { SetToggleGroup(g, true); }

    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit() override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* g, bool setMember);
    void InternalToggle();
    void PlayEffect();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
