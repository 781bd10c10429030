// SkinShopChildItem: one of the skin offer screen's three offers. A coin
// offer sells its skin at the shop price; the video offer (isAdGet, the
// middle one) gives its skin for a rewarded video. A bought skin is marked
// owned and shown in the reward popup, whose confirmation starts the next
// level.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Assets::Config {
class ShopData;
}  // namespace Assets::Config

class SkinShopChildItem : public engine::Component {
    CUPDROP_COMPONENT(SkinShopChildItem)
public:
    static void Reflect(engine::TypeBuilder<SkinShopChildItem>& t);

    static constexpr const char* kScene = "skinShop";
    static constexpr uint32_t kAdNotReadyText = 31;  // "广告还没准备好"

    // The offered skin; set by the screen before InitData.
    std::shared_ptr<Assets::Config::ShopData> data;
    engine::Ref<engine::Image> Img_model;
    engine::Ref<engine::Button> btn_buy;
    engine::Ref<engine::Text> txt_price;
    // The video offer; the screen sets it on the middle offer.
    bool isAdGet = false;
    // Until the video offer has attached its completion handler (once per run).
    bool awakeSet = true;
    // Game time of the last accepted press of the video offer.
    float buyTime = 0;

    // Shows data: its picture and its price (or "free" for the video offer).
    void InitData();
    void BtnEvent_Buy();
    void SkinShopAwardVideoCallBack(const std::string& state);
    // Marks the skin owned and shows it in the reward popup; the screen closes.
    void Confrim();

    void Awake() override;
};
