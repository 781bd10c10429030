/*
 * Runs one offer from display to delivery. InitData fills in the picture and price label from
 * data, and BtnEvent_Buy then either charges coins and goes straight to Confrim, or starts a video
 * and leaves Confrim to the award callback. Both routes meet in Confrim, which saves ownership,
 * opens the reward popup and hides the offer screen. The screen must set data and isAdGet before
 * InitData, and with null data a press or award does nothing.
 */
#include "screens/SkinShopChildItem.h"

#include <fmt/format.h>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "core/GameTypes.h"
#include "core/ResourceManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"
#include "screens/SkinShopUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "screens/ScreenParts.h"

namespace {

constexpr uint32_t kFreeText = 6;         // the video offer's price label
constexpr uint32_t kNoCoinsText = 14;     // the toast for a price above the balance

void OfferToast(const std::string& text) {
    if (HintUI* hints = HintUI::Instance()) hints->ShowHint(text);
}

}  // namespace

void SkinShopChildItem::Reflect(engine::TypeBuilder<SkinShopChildItem>& t) {
    t.Field("Img_model", &SkinShopChildItem::Img_model)
        .Field("btn_buy", &SkinShopChildItem::btn_buy)
        .Field("txt_price", &SkinShopChildItem::txt_price)
        .Field("isAdGet", &SkinShopChildItem::isAdGet)
        .Field("awakeSet", &SkinShopChildItem::awakeSet)
        .Field("buyTime", &SkinShopChildItem::buyTime);
}

void SkinShopChildItem::Awake() {
    if (engine::Button* b = btn_buy.Get()) b->onClick.Add(this, &SkinShopChildItem::BtnEvent_Buy);
}

void SkinShopChildItem::InitData() {
    if (isAdGet && awakeSet) {
        // awakeSet is cleared only once the handler is attached, so if the ad manager does not
        // exist yet the next InitData tries again. Later calls skip this block, which keeps one
        // video from granting the skin twice.
        if (GameADManager* ads = GameADManager::instance()) {
            ads->eventAwardVideoCallBack.Add(this, &SkinShopChildItem::SkinShopAwardVideoCallBack);
            awakeSet = false;
        }
    }
    // With no record the picture and label keep whatever they showed before.
    if (!data) return;
    if (engine::Image* img = Img_model.Get()) {
        ResourceManager* resources = ResourceManager::Instance();
        auto sprite = resources ? resources->LoadSkin(data->Icon) : nullptr;
        img->SetSprite(sprite ? sprite->texture : std::string());
        img->SetNativeSize();
    }
    if (engine::Text* t = txt_price.Get())
        t->SetText(isAdGet ? CommonFunction::ScreenText(kFreeText)
                           : std::to_string(data->Price));
}

void SkinShopChildItem::BtnEvent_Buy() {
    if (!data) return;
    if (!isAdGet) {
        PlayerData* player = PlayerData::Instance();
        if (!player) return;
        const int64_t coins = player->GetPlayerCoin();
        // Both sides are compared as signed 64-bit values. A balance equal to the price is enough:
        // at price 300, 299 coins gets the toast and 300 buys.
        if (coins < static_cast<int64_t>(data->Price)) {
            OfferToast(CommonFunction::ScreenText(kNoCoinsText));
            if (GameManager* gm = GameManager::Instance())
                if (engine::GameObject* box = gm->Obj_hintMessage.Get()) box->SetActive(true);
            return;
        }
        // The price fits: it is no more than a 32-bit balance.
        player->SetPlayerCoin(-static_cast<int>(data->Price));
        Confrim();
        return;
    }
    if (!AcceptVideoPress(buyTime, kScene)) return;
    // A started video ends the press here; the skin comes later through
    // SkinShopAwardVideoCallBack. The toast is reached only when no video started.
    if (PlayVideoIfReady(kScene)) return;
    OfferToast(CommonFunction::ScreenText(kAdNotReadyText));
}

void SkinShopChildItem::SkinShopAwardVideoCallBack(const std::string& state) {
    // Completions reported under another scene name are ignored, so they do not give this skin
    // away.
    if (state == kScene) Confrim();
}

void SkinShopChildItem::Confrim() {
    if (!data) return;
    // This copy shares ownership of the record, keeping it valid to the end even if data is
    // replaced during the calls below.
    const auto bought = data;
    ConfigManager::Instance().SaveShopConfig(bought->ID);
    if (RewardUI* popup = RewardUI::Instance())
        popup->Init({RewardUI::Param(bought->Type), RewardUI::Param(bought->ID)}, [] {
            // Looks the screen up at confirmation time instead of capturing a pointer, as the
            // popup outlasts this call.
            if (SkinShopUI* screen = SkinShopUI::Instance()) screen->Close();
        });
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = gm->Obj_RewardUI.Get()) obj->SetActive(true);
    // The next level starts when the popup is confirmed (Close above).
    if (SkinShopUI* screen = SkinShopUI::Instance()) screen->gameObject()->SetActive(false);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->needPlayDefaultVideo = false;
}
