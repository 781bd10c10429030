/*
 * Turns a message string into a toast and keeps two sets of toast objects, the shown and the
 * resting. ShowHint sends the oldest toast away when the limit is reached, takes a resting or new
 * object, fills it and places it. When a toast has finished flying out, its callback brings it to
 * RecoveryItem, which moves it to the resting queue.
 */
#include "core/HintUI.h"

#include <algorithm>

#include "config/CommonFunction.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "core/HintData.h"

void HintUI::Reflect(engine::TypeBuilder<HintUI>& t) {
    t.Field("Gobj_Content", &HintUI::Gobj_Content).Field("Gobj_HintItem", &HintUI::Gobj_HintItem);
}

void HintUI::ShowHint(const std::string& info) {
    HintData data(info);

    // The oldest toast leaves the list before its fly-out, so SortPosition can't pull it back. It
    // rests only once the fly-out ends, so a quick second hint takes another object.
    if (static_cast<int>(_hintItems.size()) >= MAX_HINT_COUNT) {
        engine::Ref<HintItem> oldest = _hintItems.back();
        _hintItems.pop_back();
        engine::Ref<HintUI> self(this);
        if (HintItem* item = oldest.Get())
            item->EndAnimation([self](HintItem* done) {
                if (HintUI* ui = self.Get()) ui->RecoveryItem(done);
            });
    }

    HintItem* item = TakeItem();
    if (!item) return;
    item->transform()->SetLocalScale(engine::Vector3{1, 1, 1});
    engine::Ref<HintUI> self(this);
    item->SetInfo(data.info, data.iconName, data.info2, [self](HintItem* done) {
        if (HintUI* ui = self.Get()) ui->RecoveryItem(done);
    });
    item->gameObject()->SetActive(true);
    _hintItems.insert(_hintItems.begin(), engine::Ref<HintItem>(item));
    // A reused toast still sits where its fly-out left it and is put back here.
    SortPosition();
}

// A resting toast when there is one (brought to the top of the drawing
// order), otherwise a new copy of the template.
HintItem* HintUI::TakeItem() {
    while (!_recoveryItems.empty()) {
        HintItem* item = _recoveryItems.front().Get();
        _recoveryItems.pop_front();
        if (!item) continue;
        item->transform()->SetAsLastSibling();
        return item;
    }
    engine::GameObject* content = Gobj_Content.Get();
    engine::GameObject* templ = Gobj_HintItem.Get();
    if (!content || !templ) {
        spdlog::error("HintUI: no toast template or content set; hint not shown");
        return nullptr;
    }
    HintItem* item = CommonFunction::InstantiateObject<HintItem>(templ, content->transform());
    if (item) ++copied_;
    return item;
}

void HintUI::RecoveryItem(HintItem* item) {
    if (!item) return;
    engine::Ref<HintItem> ref(item);
    auto it = std::find(_hintItems.begin(), _hintItems.end(), ref);
    if (it != _hintItems.end()) _hintItems.erase(it);
    _recoveryItems.push_back(ref);
}

void HintUI::SortPosition() {
    // Runs from the oldest to the newest. Two live toasts start at a = 1: the older gets 0 and y =
    // 280, the newer -1 and y = 210.
    int a = static_cast<int>(_hintItems.size()) - 1;
    for (auto it = _hintItems.rbegin(); it != _hintItems.rend(); ++it) {
        HintItem* item = it->Get();
        if (!item) continue;
        // An ending toast takes no step of its own.
        if (!item->isEnd) --a;
        item->transform()->SetLocalPosition(engine::Vector3{0, a * kHintStep + kHintBaseY, 0});
    }
}
