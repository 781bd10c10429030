#include "screens/ShopChildItem.h"

#include "core/GameTypes.h"
#include "core/ResourceManager.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "level/SceneMangment.h"
#include "screens/ShopUI.h"

void ShopChildItem::Reflect(engine::TypeBuilder<ShopChildItem>& t) {
    t.Field("img_modelParent", &ShopChildItem::img_modelParent)
        .Field("toggle", &ShopChildItem::toggle)
        .Field("hadMark_1", &ShopChildItem::hadMark_1)
        .Field("hadMark_2", &ShopChildItem::hadMark_2);
}

void ShopChildItem::Awake() {
    if (engine::Toggle* mark = hadMark_2.Get()) mark->onValueChanged.Add(this, &ShopChildItem::ToggleChange);
}

bool ShopChildItem::Equipped() const {
    if (!data) return false;
    SceneMangment* levels = SceneMangment::Instance();
    return levels && (data->ID == levels->PlayerSkinId() || data->ID == levels->PinSkinId());
}

void ShopChildItem::InitData() {
    if (engine::Image* picture = img_modelParent.Get()) {
        ResourceManager* resources = data && !data->Icon.empty() ? ResourceManager::Instance() : nullptr;
        auto sprite = resources ? resources->LoadSkin(data->Icon) : nullptr;
        engine::Color c = picture->color();
        if (sprite) {
            picture->SetSprite(sprite->texture);
            picture->SetNativeSize();
            c.a = 1;
        } else {
            // A missing picture leaves an empty cell, not a grey block.
            picture->SetSprite("");
            c.a = 0;
        }
        picture->SetColor(c);
    }
    // Set quietly: building or refreshing a cell equips nothing.
    if (engine::Toggle* mark = hadMark_2.Get()) mark->SetIsOnWithoutNotify(Equipped());
    ShowMarks();
}

void ShopChildItem::ShowMarks() {
    const bool owned = Owned();
    if (engine::GameObject* mark = hadMark_1.Get()) mark->SetActive(owned);
    if (engine::Toggle* mark = hadMark_2.Get()) {
        // A mark shown for the first time (the item was just bought) starts
        // from the equipped skins: it may still be on from the selection,
        // and would take the page's in-use mark from the equipped item.
        if (owned && !mark->gameObject()->activeSelf()) mark->SetIsOnWithoutNotify(Equipped());
        mark->gameObject()->SetActive(owned);
        mark->SetInteractable(owned && !mark->isOn());
    }
    // What an item costs is on its cell: a coin price for a coin item, a
    // play mark for a video item, a chest for one won elsewhere.
    const bool coinItem = data && data->BuyType == static_cast<uint32_t>(BuyType::Coin);
    const bool videoItem = data && data->BuyType == static_cast<uint32_t>(BuyType::AD);
    if (engine::GameObject* tag = gameObject()->FindChild("PriceTag")) {
        tag->SetActive(!owned && coinItem);
        if (engine::GameObject* label = tag->FindChild("txt_price"))
            if (engine::Text* t = label->GetComponent<engine::Text>(); t && data) t->SetText(std::to_string(data->Price));
    }
    if (engine::GameObject* chest = gameObject()->FindChild("ChestMark"))
        chest->SetActive(!owned && data && !coinItem && !videoItem);
    if (engine::GameObject* video = gameObject()->FindChild("VideoMark")) video->SetActive(!owned && videoItem);
    if (engine::Image* picture = img_modelParent.Get()) {
        engine::Color c = picture->color();
        const float shade = owned ? 1.0f : 0.5f;
        picture->SetColor({shade, shade, shade, c.a});
    }
}

void ShopChildItem::ToggleChange(bool value) {
    if (value && !Owned()) return;
    if (value) {
        if (SceneMangment* levels = SceneMangment::Instance()) {
            if (data->Type == static_cast<uint32_t>(ShopType::Skin))
                levels->PlayerSkinId(data->ID);
            else if (data->Type == static_cast<uint32_t>(ShopType::Pin))
                levels->PinSkinId(data->ID);
        }
        // The skin it replaces may carry its mark on another page.
        if (ShopUI* shop = ShopUI::Instance()) shop->RefreshInUseMarks();
    } else if (Owned() && Equipped()) {
        // Selecting another item equips nothing, so the mark stays.
        if (engine::Toggle* mark = hadMark_2.Get()) mark->SetIsOnWithoutNotify(true);
    }
    UpdateState();
}

void ShopChildItem::UpdateState() {
    ShowMarks();
    if (ShopUI* shop = ShopUI::Instance()) shop->ShowItemAreas(this);
}
