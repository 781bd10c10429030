// Pieces the popup screens share.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "level/GameManager.h"

// The screens of the main scene are reached through GameManager's reference
// to their object; each screen class keeps the component it found.

template <class T>
T* FindScreen(engine::Ref<T>& cache, engine::Ref<engine::GameObject> GameManager::*screenObject) {
    if (T* held = cache.Get()) return held;
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = (gm->*screenObject).Get()) cache = obj->GetComponent<T>();
    return cache.Get();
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
