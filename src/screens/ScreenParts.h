// Pieces the popup screens share.
#pragma once

#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "level/GameManager.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"

// The screens of the main scene are reached through GameManager's reference
// to their object; each screen class keeps the component it found.

template <class T>
T* FindScreen(engine::Ref<T>& cache, engine::Ref<engine::GameObject> GameManager::*screenObject) {
    if (T* held = cache.Get()) return held;
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = (gm->*screenObject).Get()) cache = obj->GetComponent<T>();
    return cache.Get();
}

// Shows or hides the object behind a reference; nothing when it is gone.
inline void SetShown(engine::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}
inline void SetShown(const engine::Ref<engine::GameObject>& g, bool shown) { SetShown(g.Get(), shown); }
template <class C>
void SetShown(const engine::Ref<C>& c, bool shown) {
    if (C* p = c.Get()) p->gameObject()->SetActive(shown);
}

// The press rule of every rewarded-video button: a press within half a second
// of game time of the last accepted one (`lastPress`) is ignored; an accepted
// press is counted as "key_btnOnClick_{scene}". Returns whether it counts.
inline constexpr float kVideoPressGuard = 0.5f;
inline bool AcceptVideoPress(float& lastPress, const std::string& scene) {
    const float now = engine::Time::time();
    if (now - lastPress < kVideoPressGuard) return false;
    lastPress = now;
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent(fmt::format("key_btnOnClick_{0}", scene));
    return true;
}

// A rewarded video for the scene can be played now: ads included, one ready,
// incentive ads on.
inline bool VideoReady(const std::string& scene) {
    GameADManager* ads = GameADManager::instance();
    return ads && ads->IncludeAD() && ads->HasAwardVideoAD(scene) && ads->IncentiveAd();
}

// Plays the scene's rewarded video when one is ready; false when not.
inline bool PlayVideoIfReady(const std::string& scene) {
    if (!VideoReady(scene)) return false;
    GameADManager::instance()->PlayAwardVideo(scene);
    return true;
}

// Fades a screen's dimmed backdrop and its picture backdrop to the given
// alphas, replacing any fade still running on them.
inline void FadeBackdrops(engine::Image* bg, engine::RawImage* raw, float bgAlpha, float rawAlpha, float seconds) {
    if (bg) {
        engine::Tween::KillAll(bg);
        engine::Tween::Fade(bg, bgAlpha, seconds);
    }
    if (raw) {
        engine::Tween::KillAll(raw);
        engine::Tween::Fade(raw, rawAlpha, seconds);
    }
}

// A popup's body grows in from half its size, replacing any grow or shrink
// still running on it (finishing it first when `finishRunning`, so its end
// callbacks still run); add OnComplete to the returned tween.
inline engine::Tween GrowIn(engine::Transform* body, float seconds, bool finishRunning = false) {
    engine::Tween::KillAll(body, finishRunning);
    body->SetLocalScale(engine::Vector3{0.5f, 0.5f, 0.5f});
    return engine::Tween::Scale(body, engine::Vector3{1, 1, 1}, seconds);
}

// The way back: the body shrinks to half its size.
inline engine::Tween ShrinkOut(engine::Transform* body, float seconds) {
    engine::Tween::KillAll(body);
    return engine::Tween::Scale(body, engine::Vector3{0.5f, 0.5f, 0.5f}, seconds);
}
