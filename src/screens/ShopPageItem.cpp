#include "screens/ShopPageItem.h"

#include <string>

#include "config/CommonFunction.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ToggleGroup.h"
#include "screens/ShopChildItem.h"
#include "screens/ShopUI.h"

void ShopPageItem::Reflect(engine::TypeBuilder<ShopPageItem>& t) {
    t.Field("pageType", &ShopPageItem::pageType)
        .Field("shopChildItems", &ShopPageItem::shopChildItems)
        .Field("dataChild", &ShopPageItem::dataChild);
}

void ShopPageItem::InitPage() {
    engine::GameObject* cellTemplate = dataChild.Get();
    if (!cellTemplate) return;
    engine::Transform* pager = transform()->parent();
    engine::ToggleGroup* selection = pager ? pager->gameObject()->GetComponent<engine::ToggleGroup>() : nullptr;
    ShopUI* shop = ShopUI::Instance();
    bool selected = false;
    for (const auto& record : datas) {
        auto* cell = CommonFunction::InstantiateObject<ShopChildItem>(cellTemplate, transform());
        if (!cell) continue;
        if (record) cell->gameObject()->SetName("Item_" + std::to_string(record->ID));
        PlaceCell(cell->gameObject(), static_cast<int>(shopChildItems.size()));
        cell->data = record;
        cell->InitData();
        if (engine::Toggle* pick = cell->toggle.Get()) {
            pick->SetGroup(selection);
            if (shop) pick->onValueChanged.Add(shop, &ShopUI::Btn_modelChildOnValueChange);
            // Selecting a cell also switches its in-use mark, which equips an
            // owned item.
            engine::Ref<ShopChildItem> self(cell);
            pick->onValueChanged.AddListener(
                [self](bool on) {
                    if (ShopChildItem* c = self.Get())
                        if (engine::Toggle* mark = c->hadMark_2.Get()) mark->SetIsOn(on);
                },
                cell);
        }
        shopChildItems.emplace_back(cell);
        if (!selected && record && record->Had == 0) {
            selected = true;
            // One item of the whole shop is selected: the first one offered,
            // which the shop keeps. A later page's first unowned item stays
            // off, so the highlighted item is the one the price area shows.
            const bool taken = !shop || !shop->curChildItem;
            if (engine::Toggle* pick = cell->toggle.Get(); pick && taken) pick->SetIsOn(true);
            if (shop) shop->SetCurChildItem(cell);
        }
        cell->gameObject()->SetActive(true);
    }
}

// Four by two across the page, row by row, as a grid layout would place them.
void ShopPageItem::PlaceCell(engine::GameObject* cell, int index) const {
    auto* page = dynamic_cast<engine::RectTransform*>(transform());
    auto* rect = dynamic_cast<engine::RectTransform*>(cell->transform());
    if (!page || !rect) return;
    const engine::Vector2 size = page->size();
    const int col = index % kColumns;
    const int row = index / kColumns;
    const float stepX = size.x / kColumns;
    const float stepY = size.y / kRows;
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetAnchoredPosition({(static_cast<float>(col) - (kColumns - 1) / 2.0f) * stepX,
                               ((kRows - 1) / 2.0f - static_cast<float>(row)) * stepY});
}
