// ToggleGroup: keeps at most one of its toggles on, and exactly one unless
// allowSwitchOff. Toggles join it by setting their group; they are counted
// while they are active and enabled. When the group starts (and each time it
// is enabled) it repairs its state: with none on and switching off not allowed
// the first toggle is switched on; with several on, only the first stays on.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
    CUPDROP_COMPONENT(ToggleGroup)
public:
    static void Reflect(TypeBuilder<ToggleGroup>& t);

    bool allowSwitchOff = false;

    // A toggle of the group went on: every other one goes off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);

    bool AnyTogglesOn() const;
    // The counted toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);
    void EnsureValidState();
    // The counted toggles, in the order they joined.
    std::vector<Toggle*> toggles() const;

    void OnEnable() override { EnsureValidState(); }
    void Start() override { EnsureValidState(); }

private:
    // Turns every toggle of the group off except `keep` (none: all of them).
    void SwitchOffAllBut(const Toggle* keep, bool sendCallback);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
