/*
 * Takes one chest from closed to revealed. Open() spends a key, draws the prize into data and
 * starts waitForAnimator(), which waits for the lid and then shows either the skin picture or the
 * coin amount. Init() draws the state from data alone, so it also serves a chest that is already
 * opened, while Defalut() clears it.
 */
#include "screens/BoxItem.h"

#include "core/ResourceManager.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "progress/PlayerData.h"
#include "screens/GachaLogic.h"
#include "screens/GachaUI.h"
#include "screens/ScreenParts.h"

namespace {



// The revealed prize grows out of the opened chest.
void PopIn(engine::GameObject* g) {
    if (!g) return;
    engine::Transform* t = g->transform();
    engine::Tween::KillAll(t, true);
    // The scale read here becomes the end of the tween, which starts at 0.6 of it.
    engine::Vector3 to = t->localScale();
    engine::Tween::Scale(t, to, 0.25f).From(to * 0.6f).SetEase(engine::Ease::OutBack);
}

}  // namespace

void BoxItem::Reflect(engine::TypeBuilder<BoxItem>& t) {
    t.Field("Img_model", &BoxItem::Img_model)
        .Field("Obj_coinRoot", &BoxItem::Obj_coinRoot)
        .Field("txt_coin", &BoxItem::txt_coin)
        .Field("box", &BoxItem::box)
        .Field("btn_box", &BoxItem::btn_box);
}

void BoxItem::Awake() {
    if (engine::Button* b = btn_box.Get()) b->onClick.Add(this, &BoxItem::Open);
}

// The first sibling has index 0 and becomes chest 1.
uint32_t BoxItem::BoxNumber() const { return static_cast<uint32_t>(transform()->GetSiblingIndex() + 1); }

void BoxItem::ShowSkinPicture(engine::Image* image, const std::string& icon) {
    if (!image) return;
    ResourceManager* resources = ResourceManager::Instance();
    std::shared_ptr<engine::Sprite> picture = resources ? resources->LoadSkin(icon) : nullptr;
    engine::Color c = image->color();
    if (picture) {
        image->SetSprite(picture->texture);
        image->SetNativeSize();
        c.a = 1;
    } else {
        image->SetSprite("");
        // Zero alpha hides the image; the branch above restores 1 when a picture loads later.
        c.a = 0;
    }
    image->SetColor(c);
}

void BoxItem::Defalut() {
    data.reset();
    SetShown(box, true);
    SetShown(Img_model, false);
    SetShown(Obj_coinRoot.Get(), false);
    if (engine::Button* b = btn_box.Get()) b->SetInteractable(true);
}

void BoxItem::Init() {
    if (!data) return;
    SetShown(box, !data->isGet);
    if (engine::Button* b = btn_box.Get()) b->SetInteractable(!data->isGet);
    // An empty picture name marks a prize shown by its amount.
    if (data->modelImg.empty()) {
        if (engine::Text* t = txt_coin.Get()) t->SetText(std::to_string(data->num));
    } else {
        ShowSkinPicture(Img_model.Get(), data->modelImg);
    }
    SetShown(Img_model, data->isGet && !data->isCoin);
    SetShown(Obj_coinRoot.Get(), data->isGet && data->isCoin);
}

void BoxItem::Open() {
    PlayerData* player = PlayerData::Instance();
    // The balance is checked before anything changes, so a tap without keys leaves the chest
    // closed.
    if (!player || player->GetKeyNum() <= 0) return;
    if (BoxItemAnimator* animator = box.Get()) animator->SetBool(BoxItemAnimator::kOpen, true);
    player->SetKey(-1);
    data = GachaLogic::Instance().OpenBox(BoxNumber());
    StartCoroutine(waitForAnimator());
    if (GachaUI* room = GachaUI::Instance()) room->UpdateState();
}

engine::Coroutine BoxItem::waitForAnimator() {
    // Disabled before the wait, so that a second tap during the reveal cannot spend another key.
    if (engine::Button* b = btn_box.Get()) b->SetInteractable(false);
    // Set before Init(), which shows a prize only when isGet is true.
    if (data) data->isGet = true;
    co_await engine::WaitForSeconds(kRevealSeconds);
    Init();
    // Init() returns early without data, so the chest is hidden here as well.
    SetShown(box, false);
    const bool skin = data && !data->isCoin;
    SetShown(Img_model, skin);
    SetShown(Obj_coinRoot.Get(), data && data->isCoin);
    if (skin) {
        if (engine::Image* img = Img_model.Get()) PopIn(img->gameObject());
    } else if (data) {
        PopIn(Obj_coinRoot.Get());
    }
}
