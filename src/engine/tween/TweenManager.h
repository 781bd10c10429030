// TweenManager: holds the running tweens and advances them. The frame loop's
// TweenSystem owns one and installs it as the current manager, which new
// tweens join; a test can make its own, install it and step it directly.
// Tweens made during an update start with the next one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTrack.h"

namespace engine {

enum class LoopType;

namespace tween_detail {

struct TweenCore {
    std::unique_ptr<TweenTrack> track;
    float duration = 0;
    float delayLeft = 0;
    Ease ease = Ease::OutQuad;
    std::function<float(float)> curve;
    int loops = 1;
    bool yoyo = false;

    ObjectId owner;
    bool tracked = false;
    ObjectId target;

    bool started = false;
    bool finished = false;
    bool completed = false;
    bool paused = false;
    int completedLoops = 0;
    float loopTime = 0;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    bool OwnerAlive() const { return !tracked || Object::Resolve(owner) != nullptr; }
    float Eased(float p) const { return curve ? curve(p) : EaseValue(ease, p); }
    // Writes the value at progress p of loop `loop` (backwards on odd Yoyo loops).
    void ApplyAt(int loop, float p);
};

}  // namespace tween_detail

class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The installed manager, or a process-wide fallback nothing advances
    // unless asked to.
    static TweenManager& Current();
    static void SetCurrent(TweenManager* manager);

    void Add(std::shared_ptr<tween_detail::TweenCore> core);
    // Advances every tween by dt seconds of game time.
    void Update(float dt);
    int KillAll(ObjectId target, bool complete);
    // Ends every tween (no callbacks); used when the clock starts over.
    void Clear();
    size_t activeCount() const;

    // The ending a tween gets from Kill (complete: to the end, OnComplete).
    static void Kill(tween_detail::TweenCore& core, bool complete);

private:
    static void Step(tween_detail::TweenCore& core, float dt);

    std::vector<std::shared_ptr<tween_detail::TweenCore>> tweens_;
    std::vector<std::shared_ptr<tween_detail::TweenCore>> pending_;
    int updating_ = 0;
};

}  // namespace engine
