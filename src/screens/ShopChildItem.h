// ShopChildItem: one item cell of the shop: the skin's picture (greyed while
// not owned), the selection toggle, the owned mark and the in-use mark. The
// in-use mark shows only on owned items and is on exactly for the equipped
// skins; switching it on equips the item. Selecting the cell switches it.
#pragma once

#include <memory>

#include "config/ShopData.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

class ShopChildItem : public engine::Component {
    CUPDROP_COMPONENT(ShopChildItem)
public:
    static void Reflect(engine::TypeBuilder<ShopChildItem>& t);

    std::shared_ptr<Assets::Config::ShopData> data;
    engine::Ref<engine::Image> img_modelParent;
    // Selection: the tapped control is this toggle, whose parent is the cell.
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::GameObject> hadMark_1;
    engine::Ref<engine::Toggle> hadMark_2;

    bool Owned() const { return data && data->Had != 0; }
    // Whether the item is one of the two equipped skins.
    bool Equipped() const;

    // Picture, marks and colour from the record and the equipped skins.
    void InitData();
    // Marks and colour, then the shop's price and status areas follow this item.
    void UpdateState();
    // Listener of hadMark_2: switched on for an owned item, it equips it;
    // switched off (the selection moved on) an equipped item keeps it.
    void ToggleChange(bool value);
    // Marks shown for owned items, the in-use mark tappable while off, the
    // picture greyed while not owned.
    void ShowMarks();

    void Awake() override;
};
