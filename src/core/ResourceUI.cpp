#include "core/ResourceUI.h"

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Ease.h"
#include "progress/PlayerData.h"

void ShiftDownForTopBar(engine::RectTransform* rect) {
    if (!rect) return;
    engine::Vector2 p = rect->anchoredPosition();
    rect->SetAnchoredPosition(engine::Vector2{p.x, p.y - 20});
}

namespace {

engine::RectTransform* TopBarRectOf(engine::GameObject* g) {
    return g ? dynamic_cast<engine::RectTransform*>(g->transform()) : nullptr;
}

int StoredCoinCount() {
    PlayerData* data = PlayerData::Instance();
    return data ? data->GetPlayerCoin() : 0;
}

}  // namespace

void ResourceUI::Reflect(engine::TypeBuilder<ResourceUI>& t) {
    t.Field("txt_coin", &ResourceUI::txt_coin)
        .Field("Obj_keyRoot", &ResourceUI::Obj_keyRoot)
        .Field("list_keys", &ResourceUI::list_keys)
        .Field("Obj_poolCoin", &ResourceUI::Obj_poolCoin)
        .Field("trans_targetCoin", &ResourceUI::trans_targetCoin);
}

void ResourceUI::OnAwake() {
    ShiftDownForTopBar(TopBarRectOf(Obj_keyRoot.Get()));
    if (engine::Text* coin = txt_coin.Get()) ShiftDownForTopBar(TopBarRectOf(coin->gameObject()));
    UpdateState();
}

void ResourceUI::UpdateState() {
    PlayerData* data = PlayerData::Instance();
    const int coins = data ? data->GetPlayerCoin() : 0;
    const int keys = data ? data->GetKeyNum() : 0;
    if (engine::Text* coin = txt_coin.Get()) coin->SetText(std::to_string(coins));
    for (size_t i = 0; i < list_keys.size(); ++i)
        if (engine::Toggle* mark = list_keys[i].Get()) mark->SetIsOn(static_cast<int>(i) < keys);
}

void ResourceUI::ChangKeyRootState(bool state) {
    if (engine::GameObject* root = Obj_keyRoot.Get()) root->SetActive(state);
}

void ResourceUI::TweenGetCoin(engine::Transform* trans_coin, int coinNum, std::function<void()> callBack) {
    engine::GameObject* pool = Obj_poolCoin.Get();
    engine::Transform* target = trans_targetCoin.Get();
    // Without the pieces of the flight the caller's flow still goes on.
    if (!trans_coin || !pool || !target) {
        if (callBack) callBack();
        return;
    }
    trans_coin->gameObject()->SetActive(false);
    pool->transform()->SetPosition(trans_coin->position());
    pool->SetActive(true);

    engine::Ref<ResourceUI> self(this);
    engine::Ref<engine::GameObject> flying(pool);
    engine::Tween::Move(pool->transform(), target->position(), kFlightSeconds)
        .SetEase(engine::Ease::InOutCubic)
        .OnComplete([self, flying, coinNum, callBack = std::move(callBack)] {
            if (engine::GameObject* g = flying.Get()) g->SetActive(false);
            if (ResourceUI* ui = self.Get()) ui->StartPulse(coinNum);
            if (callBack) callBack();
        });
}

void ResourceUI::StartPulse(int coinNum) {
    engine::Text* coin = txt_coin.Get();
    if (!coin) return;
    _lastPulseScale = 1.0f;
    engine::Ref<ResourceUI> self(this);
    tempTween = engine::Tween::Scale(coin->transform(), kPulseScale, kPulseSeconds)
                    .SetLoops(2, engine::LoopType::Yoyo)
                    .OnUpdate([self, coinNum] {
                        if (ResourceUI* ui = self.Get()) ui->OnPulseUpdate(coinNum);
                    });
}

// Counts up while the counter grows, then holds the final amount while it
// shrinks back.
void ResourceUI::OnPulseUpdate(int coinNum) {
    engine::Text* coin = txt_coin.Get();
    if (!coin) return;
    const int c = StoredCoinCount();
    const float s = coin->transform()->localScale().x;
    if (s > _lastPulseScale) {
        // Near the top of the range the count stops at the largest balance.
        const auto counted = static_cast<int64_t>((s - 1.0f) * static_cast<float>(coinNum) * 10.0f);
        coin->SetText(std::to_string(engine::SaturatingAdd(c, counted)));
        _lastPulseScale = s;
    } else {
        coin->SetText(std::to_string(engine::SaturatingAdd(c, coinNum)));
    }
}
