/*
 * Keeps the list of member toggles and switches them so that the group's rule holds. Registration
 * fills the list; a notice that one went on is checked for membership and then turns the others
 * off, while the repair path picks a toggle when none is on. The toggles' own setters do the
 * switching, so listeners run inside these calls and may change the group.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::Reflect(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get()) out.push_back(t);
    return out;
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (!t) return;
    for (auto& r : toggles_)
        if (r.Get() == t) return;
    toggles_.emplace_back(t);
}

// Entries whose toggle is gone are swept out here too, since registering only appends.
void ToggleGroup::UnregisterToggle(Toggle* t) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Ref<Toggle>& r) { return r.Get() == t || r.Get() == nullptr; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    bool member = false;
    for (Toggle* t : toggles())
        if (t == toggle) member = true;
    if (!member) {
        spdlog::error("ToggleGroup on '{}': toggle '{}' is not in the group", gameObject()->name(),
                      toggle && toggle->gameObject() ? toggle->gameObject()->name() : "?");
        return;
    }
    SwitchOffAllBut(toggle, sendCallback);
}

void ToggleGroup::SwitchOffAllBut(const Toggle* keep, bool sendCallback) {
    // Listeners may change the group while we go; work on a snapshot.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : toggles())
        if (t != keep) others.emplace_back(t);
    // Each reference is resolved only when its turn comes, so a toggle destroyed by an earlier
    // listener is skipped.
    for (auto& r : others) {
        Toggle* t = r.Get();
        if (!t) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool saved = allowSwitchOff;
    // A toggle that is the only one on refuses to go off unless the group allows it, so the flag
    // is raised for the sweep and then put back. Listeners that run meanwhile see it as true.
    allowSwitchOff = true;
    SwitchOffAllBut(nullptr, sendCallback);
    allowSwitchOff = saved;
}

void ToggleGroup::EnsureValidState() {
    std::vector<Toggle*> all = toggles();
    if (!allowSwitchOff && !AnyTogglesOn() && !all.empty()) {
        all.front()->SetIsOn(true);
        NotifyToggleOn(all.front());
    }
    // Read again, because the switch above ran listeners. With A, B and C on, A stays and B and C
    // go off in turn.
    std::vector<Toggle*> on = ActiveToggles();
    if (on.size() > 1) {
        Toggle* first = on.front();
        std::vector<Ref<Toggle>> rest(on.begin() + 1, on.end());
        for (auto& r : rest)
            if (Toggle* t = r.Get(); t && t != first) t->SetIsOn(false);
    }
}

}  // namespace engine
