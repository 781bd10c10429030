// LuckySkinUI: an offer screen between two levels, in two modes.
//   HideBox, the free skin: an unowned box skin is shown at once and a
//   rewarded video gives it.
//   ShowBox, the lucky gift: a closed gift box; a rewarded video opens it on
//   an unowned box skin or on coins, even odds.
// Each give-up press asks for an interstitial; the screen closes after the
// remote "freeSkinHomeTimes" presses. A claim or the last give-up leads to
// the next level.
//
// Instance() takes the component from GameManager's Obj_luckySkinUI on first
// use. The caller shows that object, then calls Init.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace Assets::Config {
class ShopData;
class BoxData;
}  // namespace Assets::Config

class LuckySkinUI : public engine::Component {
    CUPDROP_COMPONENT(LuckySkinUI)
public:
    static void Reflect(engine::TypeBuilder<LuckySkinUI>& t);

    static constexpr const char* kFreeSkinScene = "freeSkin";
    static constexpr const char* kLuckyGiftScene = "luckyGift";
    static constexpr uint32_t kFreeSkinTitleText = 19;   // "惊喜皮肤"
    static constexpr uint32_t kLuckyGiftTitleText = 18;  // "幸运礼包"
    static constexpr uint32_t kAdNotReadyText = 31;  // "广告还没准备好"
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kGiveUpDelay = 3.0f;
    static constexpr float kOpeningSeconds = 3.0f;
    static constexpr float kBgAlpha = 0.5f;
    static constexpr float kRawBgAlpha = 65.0f / 255.0f;

    // Scene references, in declared order.
    engine::Ref<engine::Button> btn_confim;
    engine::Ref<engine::Button> btn_giveUp;
    engine::Ref<engine::GameObject> Obj_modelRoot;
    engine::Ref<engine::Image> img_model;
    engine::Ref<engine::GameObject> Obj_pinRoot;
    engine::Ref<engine::Image> img_pin;
    engine::Ref<engine::GameObject> Obj_coinRoot;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::GameObject> Obj_boxRoot;
    engine::Ref<engine::GameObject> Obj_effect;
    engine::Ref<engine::Text> txt_title;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::RawImage> rawImg_bg;

    // The unowned box skins as the last skin draw fetched them.
    std::vector<std::shared_ptr<Assets::Config::ShopData>> shopDatasByType;
    // The coin prizes (box records of type 3), read once when created.
    std::vector<std::shared_ptr<Assets::Config::BoxData>> boxDatasByType;
    // The prize of this visit: at most one of the two is set.
    std::shared_ptr<Assets::Config::ShopData> tempShopData;
    std::shared_ptr<Assets::Config::BoxData> tempBoxData;
    LuckyType curType = LuckyType::HideBox;
    // The running gift opening, and the running give-up delay.
    engine::CoroutineHandle tempCor;
    engine::CoroutineHandle giveUpCor;
    // Give-up presses still needed; reloaded at every showing.
    int32_t homeTimes = 0;
    // Game time of the last accepted claim press.
    float confrimTime = 0;

    static LuckySkinUI* Instance();

    void Init(LuckyType luckyType);
    void ConfrimOnClick();
    void GiveUpOnClick();
    void FreeSkinAwardVideoCallBack(const std::string& state);
    void LuckyGiftAwardVideoCallBack(const std::string& state);
    // The reward popup's follow-up: on to the next level.
    void CallBack();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationQuit() override { quitting_ = true; }

private:
    void RandomSkin();
    void RandomCoin();
    void Confrim();
    void Award();
    engine::Coroutine DelayConfim();
    engine::Coroutine DelayShowGiveUp();
    void FadeBackdrops(float bgAlpha, float rawAlpha, float seconds);

    bool quitting_ = false;
    static inline engine::Ref<LuckySkinUI> m_Instance;
};
