// HintUI: the toast layer. ShowHint puts a short message over the game for two
// seconds; only one is shown at a time, so a new toast sends the current one
// away at once. Toast objects are copied from a template once and reused
// through a queue; they are never destroyed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "core/HintItem.h"

class HintUI : public MonoSingleton<HintUI> {
    CUPDROP_COMPONENT(HintUI)
public:
    static void Reflect(engine::TypeBuilder<HintUI>& t);

    // A new toast ends the oldest shown one once this many are shown.
    static constexpr int MAX_HINT_COUNT = 1;
    // Declared height of a toast; placement steps by kHintStep.
    static constexpr int MAX_HINTITEM_HEIGHT = 80;
    static constexpr float kHintStep = 70.0f;
    static constexpr float kHintBaseY = 280.0f;

    // Parent of the toast objects, and the template they are copied from.
    engine::Ref<engine::GameObject> Gobj_Content;
    engine::Ref<engine::GameObject> Gobj_HintItem;

    // Toasts being shown, newest first.
    std::vector<engine::Ref<HintItem>> _hintItems;
    // Finished toasts ready for reuse, first finished first reused.
    std::deque<engine::Ref<HintItem>> _recoveryItems;

    // Text form "main#icon#after" (see HintData).
    void ShowHint(const std::string& info);
    // Takes a finished toast back for reuse.
    void RecoveryItem(HintItem* item);
    // Stacks the shown toasts upwards from the newest.
    void SortPosition();

    // How many toast objects were ever copied from the template.
    int copiedCount() const { return copied_; }

private:
    HintItem* TakeItem();

    int copied_ = 0;
};
