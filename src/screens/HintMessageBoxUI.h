// HintMessageBoxUI: the coin offer box. The skin offer screen opens it over
// itself when a coin offer costs more than the player holds: a fixed amount
// (remote "skinShopCoinNum", read once per run) for a rewarded video, paid at
// once when no video can be played. Give-up shows after a delay and closes
// it without reward.
//
// Found as GameManager's Obj_hintMessage and shown by activating that object.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "core/RibbonCover.h"

class HintMessageBoxUI : public engine::Component {
    CUPDROP_COMPONENT(HintMessageBoxUI)
public:
    static void Reflect(engine::TypeBuilder<HintMessageBoxUI>& t);

    static constexpr const char* kScene = "skinShop_freecoin";
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kGiveUpDelay = 3.0f;

    // Fields, in declared order.
    engine::Ref<engine::Transform> bg;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Button> btn_GetCoin;
    engine::Ref<engine::Button> btn_giveUp;
    // The offered amount, fixed when the box is created.
    int32_t getCoin = 0;
    engine::CoroutineHandle giveUpCor;

    void BtnEvent_getCoin();
    void BtnEvent_giveUp();
    void SkinCoinVideoCallBack(const std::string& state);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The skin offer under the box keeps one title: the box's own.
    void LateUpdate() override;
    void OnApplicationQuit() override { quitting_ = true; }

private:
    engine::Coroutine ShowGiveUp();
    void Payout();

    bool quitting_ = false;
    RibbonCover ribbons_;
};
