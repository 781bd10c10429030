// TweenSystem: the frame loop's tween phase. It owns the tween manager, makes
// it the current one (so Tween:: factories add to it) and advances it by the
// frame's game time.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class TweenSystem : public EngineSystem {
public:
    TweenSystem() { TweenManager::SetCurrent(&manager_); }
    ~TweenSystem() override {
        if (&TweenManager::Current() == &manager_) TweenManager::SetCurrent(nullptr);
    }

    TweenManager& manager() { return manager_; }
    void AdvanceTweens(float dt) override { manager_.Update(dt); }

private:
    TweenManager manager_;
};

}  // namespace engine
