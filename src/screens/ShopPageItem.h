// ShopPageItem: one page of the shop, up to eight items of one type. The
// cells' selection toggles share the pager content's group, so one item of
// the whole shop is selected at a time.
//
// The in-use marks are in no group: they follow the equipped skins (see
// ShopChildItem). In a group per page, the mark of a skin on another page
// would stay on, and the group, refusing to switch its last mark off, would
// equip the old skin again whenever the selection left it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "config/ShopData.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class ShopChildItem;

class ShopPageItem : public engine::Component {
    CUPDROP_COMPONENT(ShopPageItem)
public:
    static void Reflect(engine::TypeBuilder<ShopPageItem>& t);

    static constexpr int kColumns = 4;
    static constexpr int kRows = 2;

    uint32_t pageType = 0;
    std::vector<std::shared_ptr<Assets::Config::ShopData>> datas;
    std::vector<engine::Ref<ShopChildItem>> shopChildItems;
    // Template of one cell.
    engine::Ref<engine::GameObject> dataChild;

    // Builds the cells of datas, in order, in a grid of four by two.
    void InitPage();

private:
    void PlaceCell(engine::GameObject* cell, int index) const;
};
