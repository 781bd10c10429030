// The screens of the main scene are reached through GameManager's reference
// to their object; each screen class keeps the component it found.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "level/GameManager.h"

template <class T>
T* FindScreen(engine::Ref<T>& cache, engine::Ref<engine::GameObject> GameManager::*screenObject) {
    if (T* held = cache.Get()) return held;
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = (gm->*screenObject).Get()) cache = obj->GetComponent<T>();
    return cache.Get();
}
