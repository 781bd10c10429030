// RateUI: the one-time offer of coins for rating the game in the app store.
// Its main button sends the player to the store page through the SDK; the
// coins are granted once, when the SDK reports the player back, and the
// stored "MarkerCallBack" keeps any later return from paying again. The
// give-up button appears 3 s after the panel has grown in, on every opening.
//
// Instance() takes the component from GameManager's Obj_RateUI on first use.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class RateUI : public engine::Component {
    CUPDROP_COMPONENT(RateUI)
public:
    static void Reflect(engine::TypeBuilder<RateUI>& t);

    static constexpr const char* kRatedKey = "MarkerCallBack";
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kClosedScale = 0.5f;
    static constexpr float kGiveUpDelay = 3.0f;

    // Scene references, in declared order. bg takes the top strip's colour.
    engine::Ref<engine::Transform> bg;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Button> btn_GetCoin;
    engine::Ref<engine::Button> btn_giveUp;
    // Coins for the rating; the scene may set another amount.
    int32_t getCoin = 500;
    // Cleared once the panel has shrunk away; never held across an opening,
    // so each opening starts its own give-up delay.
    engine::CoroutineHandle tempCor;

    static RateUI* Instance();

    void BtnEvent_getCoin();
    void BtnEvent_giveUp();
    // The SDK's return from the store page; pays at most once for good.
    void MarkerCallBack();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Coroutine ShowGiveUp();
    void ScaleRoot(float to, std::function<void()> done);

    engine::Tween rootTween_;
    static inline engine::Ref<RateUI> m_Instance;
};
