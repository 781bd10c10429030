// ResourceUI: the coin counter and key marks at the top of the screen, and the
// flight of earned coins into the counter at the end of a level.
//
// Refreshed by PlayerData whenever coins or keys change. TweenGetCoin only
// animates: the caller adds the coins to the store.
#pragma once

#include <functional>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

class ResourceUI : public MonoSingleton<ResourceUI> {
    CUPDROP_COMPONENT(ResourceUI)
public:
    static void Reflect(engine::TypeBuilder<ResourceUI>& t);

    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::GameObject> Obj_keyRoot;
    std::vector<engine::Ref<engine::Toggle>> list_keys;
    engine::Ref<engine::GameObject> Obj_poolCoin;
    engine::Ref<engine::Transform> trans_targetCoin;
    // The running counter pulse, if any.
    engine::Tween tempTween;

    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kPulseScale = 1.1f;
    static constexpr float kPulseSeconds = 1.0f;
    static constexpr float kKeyFlightSeconds = 0.7f;
    // Level coins that trail the counted one, for the look of a handful.
    static constexpr int kTrailingCoins = 6;

    // Shows the stored coin count and one mark per key held.
    void UpdateState();
    void ChangKeyRootState(bool state);
    // Flies the coin picture from trans_coin to the counter, then pulses the
    // counter while it counts up by coinNum. callBack runs when the pulse starts.
    void TweenGetCoin(engine::Transform* trans_coin, int coinNum, std::function<void()> callBack = {});
    // A key just taken at `worldFrom` (a point of the level) flies to the slot
    // it fills; the slot lights when it lands, not before.
    void FlyKey(const engine::Vector3& worldFrom);
    int keysInFlight() const { return keysInFlight_; }

protected:
    void OnAwake() override;

private:
    void StartPulse(int coinNum);
    void OnPulseUpdate(int coinNum);

    void TrailCoins(engine::GameObject* pool, engine::Transform* from, engine::Transform* target);

    float _lastPulseScale = 1.0f;
    int keysInFlight_ = 0;
};
