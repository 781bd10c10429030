#include "core/ResourceUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/tween/Ease.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"

namespace {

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
    // Found, never made: a lookup that made a level controller here would
    // start the whole game from inside the display's creation.
    GameManager* gm = scene()->FindObjectOfType<GameManager>();
    engine::Rect safeArea;
    auto shift = [&](engine::GameObject* g) {
        if (!g) return;
        if (gm) {
            gm->ChangeTopPosition(g);
        } else {
            GameManager::ShiftTopElement(g, safeArea);
        }
    };
    shift(Obj_keyRoot.Get());
    if (engine::Text* coin = txt_coin.Get()) shift(coin->gameObject());
    UpdateState();
}

void ResourceUI::UpdateState() {
    PlayerData* data = PlayerData::Instance();
    const int coins = data ? data->GetPlayerCoin() : 0;
    // A key still flying to its slot lights it when it lands.
    const int keys = std::max(0, (data ? data->GetKeyNum() : 0) - keysInFlight_);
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

    TrailCoins(pool, trans_coin, target);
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

// A handful of copies of the flying coin follow it, each a little later, and
// land while the counter counts up; the counter's coin bumps at each one.
// Only a look: the count and the callback follow the first coin alone.
void ResourceUI::TrailCoins(engine::GameObject* pool, engine::Transform* from, engine::Transform* target) {
    // Fixed offsets around the start, in screen pixels: effects must not draw
    // from the game's random source.
    static constexpr float kScatter[kTrailingCoins][2] = {{-34, 12}, {28, 26}, {-12, -30}, {40, -14},
                                                          {-42, -10}, {14, 38}};
    const engine::Vector3 start = from->position();
    engine::Ref<engine::Transform> bump(target);
    for (int i = 0; i < kTrailingCoins; ++i) {
        engine::GameObject* copy = scene()->Instantiate(pool, pool->transform()->parent()->gameObject());
        copy->SetName("poolCoinTrail");
        copy->transform()->SetPosition({start.x + kScatter[i][0], start.y + kScatter[i][1], start.z});
        copy->transform()->SetLocalScale({0.8f, 0.8f, 1});
        engine::Ref<engine::GameObject> flying(copy);
        engine::Tween::Move(copy->transform(), target->position(), kFlightSeconds + 0.07f * static_cast<float>(i + 1))
            .SetEase(engine::Ease::InOutCubic)
            .OnKill([flying, bump] {
                if (engine::GameObject* g = flying.Get()) g->scene()->Destroy(g);
                if (engine::Transform* t = bump.Get()) {
                    engine::Tween::KillAll(t);
                    engine::Tween::Scale(t, 1.0f, 0.16f).From(engine::Vector3{1.25f, 1.25f, 1}).SetEase(engine::Ease::OutQuad);
                }
            });
    }
}

void ResourceUI::FlyKey(const engine::Vector3& worldFrom) {
    PlayerData* data = PlayerData::Instance();
    const int held = data ? data->GetKeyNum() : 0;
    const int slot = std::min(held, static_cast<int>(list_keys.size())) - 1;
    engine::Toggle* mark = slot >= 0 ? list_keys[static_cast<size_t>(slot)].Get() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* picture = mark ? mark->gameObject()->FindChild("On") : nullptr;
    engine::Canvas* canvas = mark ? engine::Canvas::RootOf(mark->gameObject()) : nullptr;
    if (!mark || !cam || !picture || !canvas || !mark->gameObject()->activeInHierarchy()) {
        UpdateState();
        return;
    }
    // A copy of the slot's lit key, on the top of the canvas, starting where
    // the key was in the level (UI positions are screen pixels).
    engine::GameObject* flyer = scene()->Instantiate(picture, canvas->gameObject());
    flyer->SetName("KeyFlight");
    flyer->SetActive(true);
    engine::Vector3 from = cam->WorldToScreenPoint(worldFrom);
    flyer->transform()->SetPosition({from.x, from.y, 0});
    flyer->transform()->SetLocalScale({1.8f, 1.8f, 1});
    ++keysInFlight_;
    UpdateState();
    engine::Ref<ResourceUI> self(this);
    engine::Ref<engine::GameObject> flying(flyer);
    engine::Ref<engine::Toggle> landing(mark);
    engine::Tween::Scale(flyer->transform(), 1.0f, kKeyFlightSeconds).SetEase(engine::Ease::InQuad);
    engine::Tween::Move(flyer->transform(), picture->transform()->position(), kKeyFlightSeconds)
        .SetEase(engine::Ease::InOutCubic)
        .OnKill([self, flying, landing] {
            if (engine::GameObject* g = flying.Get()) g->scene()->Destroy(g);
            ResourceUI* ui = self.Get();
            if (!ui) return;
            ui->keysInFlight_ = std::max(0, ui->keysInFlight_ - 1);
            ui->UpdateState();
            if (engine::Toggle* t = landing.Get()) {
                engine::Tween::Scale(t->transform(), 1.0f, 0.3f)
                    .From(engine::Vector3{1.5f, 1.5f, 1})
                    .SetEase(engine::Ease::OutBack);
            }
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
