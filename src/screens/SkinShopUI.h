// SkinShopUI: the skin offer screen between two levels. Three unowned skins
// side by side: two coin skins sold at their shop price (left, right) and a
// box skin given for a rewarded video (middle). A purchase, or giving up,
// leads to the next level; a coin offer the player cannot afford opens the
// coin offer box over the screen.
//
// Instance() takes the component from GameManager's Obj_skinShopUI on first
// use. The caller shows that object, then calls Init.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "screens/SkinShopChildItem.h"

namespace Assets::Config {
class ShopData;
}  // namespace Assets::Config

class SkinShopUI : public engine::Component {
    CUPDROP_COMPONENT(SkinShopUI)
public:
    static void Reflect(engine::TypeBuilder<SkinShopUI>& t);

    static constexpr const char* kScene = "skinShop";
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kGiveUpDelay = 3.0f;
    static constexpr float kBgAlpha = 0.5f;
    static constexpr float kRawBgAlpha = 65.0f / 255.0f;

    // Scene references and state, in declared order.
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::RawImage> rawImg_bg;
    engine::Ref<engine::Button> btn_giveUp;
    engine::Ref<SkinShopChildItem> leftChild;
    engine::Ref<SkinShopChildItem> midChild;
    engine::Ref<SkinShopChildItem> rightChild;
    // The candidates of the last draw.
    std::vector<std::shared_ptr<Assets::Config::ShopData>> shopDatasByType;
    // The index the last draw returned; -1 when none this showing.
    int32_t randomIndex = -1;
    engine::CoroutineHandle giveUpCor;

    static SkinShopUI* Instance();

    // Draws the three offers for this showing.
    void Init();
    // An unowned skin of that buy type at an index other than the last draw's,
    // when the list has another; null when there is none.
    std::shared_ptr<Assets::Config::ShopData> RandomSkin(BuyType type);
    void BtnOnclick_GiveUp();
    // Hides the screen and starts the next level.
    void Close();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationQuit() override { quitting_ = true; }

private:
    engine::Coroutine DelayShowGiveUp();
    void FadeBackdrops(float bgAlpha, float rawAlpha, float seconds);

    bool quitting_ = false;
    static inline engine::Ref<SkinShopUI> m_Instance;
};
