/*
 * Steps tweens through delay, start, loops and ending. Step and Kill mark a tween finished before
 * its final callbacks, so a Kill from inside one returns at once. Tweens added while an update
 * walks the list wait in pending_, and ended ones are swept out once the outermost update is done.
 * The owner is looked up again around callbacks, since a callback may destroy it.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

#include <algorithm>
#include <cmath>

namespace engine {

using tween_detail::TweenCore;

namespace {
TweenManager* g_current = nullptr;
// A new engine starts with no tween system until it adds its own.
[[maybe_unused]] const bool g_tweenResetRegistered = AddProcessReset([] { g_current = nullptr; });

// Runs a callback if the tween is still going and its owner still exists.
// Returns false when the tween must stop being processed.
bool Call(TweenCore& c, const std::function<void()>& fn) {
    if (!c.OwnerAlive()) {
        c.finished = true;
        return false;
    }
    if (fn) {
        auto copy = fn;  // the callback may replace itself
        RunGuarded("A tween callback", copy);
    }
    // The callback may have destroyed the owner or killed this tween; either way the caller has to
    // stop.
    if (!c.OwnerAlive()) c.finished = true;
    return !c.finished;
}
}  // namespace

void TweenCore::ApplyAt(int loop, float p) {
    if (!track) return;
    // Progress is flipped before easing, so a backwards loop retraces the same curve: 0.25 into
    // loop 1 is eased as 0.75.
    bool backwards = yoyo && (loop % 2 == 1);
    track->Apply(Eased(backwards ? 1 - p : p));
}

TweenManager::~TweenManager() {
    if (g_current == this) g_current = nullptr;
}

TweenManager& TweenManager::Current() {
    if (g_current) return *g_current;
    static TweenManager fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        spdlog::warn("tweens are made with no tween system running; they wait until TweenManager::Current() is updated");
    }
    return fallback;
}

void TweenManager::SetCurrent(TweenManager* m) { g_current = m; }

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
    (updating_ > 0 ? pending_ : tweens_).push_back(std::move(core));
}

size_t TweenManager::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (!t->finished && t->OwnerAlive()) ++n;
    for (auto& t : pending_)
        if (!t->finished && t->OwnerAlive()) ++n;
    return n;
}

void TweenManager::Kill(TweenCore& c, bool complete) {
    if (c.finished) return;
    if (!c.OwnerAlive()) {
        c.finished = true;
        return;
    }
    if (complete) {
        // A tween killed before it began still needs its start value and any relative end resolved
        // before ApplyAt. onStart is not called here.
        if (!c.started) {
            c.started = true;
            if (c.track) c.track->Capture();
        }
        // Endless tweens stop at the end of the loop they are in.
        int last = c.loops < 0 ? c.completedLoops : std::max(0, c.loops - 1);
        // Two Yoyo loops give last = 1, a backwards loop, so progress 1 is flipped to 0 and the
        // tween comes to rest where it started.
        c.ApplyAt(last, 1.0f);
        c.completed = true;
        c.finished = true;
        if (!c.OwnerAlive()) return;
        if (c.onComplete) {
            auto fn = c.onComplete;
            RunGuarded("A tween callback", fn);
        }
    } else {
        c.finished = true;
    }
    if (c.OwnerAlive() && c.onKill) {
        auto fn = c.onKill;
        RunGuarded("A tween callback", fn);
    }
}

void TweenManager::Step(TweenCore& c, float dt) {
    if (c.finished) return;
    if (!c.OwnerAlive()) {
        c.finished = true;
        return;
    }
    if (c.paused) return;
    if (c.delayLeft > 0) {
        c.delayLeft -= dt;
        if (c.delayLeft > 0) return;
        // The part of dt beyond the delay goes to the first loop: 0.1 left with a dt of 0.25 plays
        // 0.15.
        dt = -c.delayLeft;
        c.delayLeft = 0;
    }
    if (!c.started) {
        c.started = true;
        if (c.track) c.track->Capture();
        if (!Call(c, c.onStart)) return;
    }
    c.loopTime += dt;
    for (int guard = 0;; ++guard) {
        // Each pass either shows a partial loop and returns, or closes one loop and carries the
        // rest on. An endless tween of duration 1 with loopTime 2.5 closes two loops, then shows
        // the third at 0.5. A duration of 0 skips this branch.
        if (c.duration > 0 && c.loopTime < c.duration) {
            c.ApplyAt(c.completedLoops, c.loopTime / c.duration);
            Call(c, c.onUpdate);
            return;
        }
        // This loop is over.
        c.ApplyAt(c.completedLoops, 1.0f);
        // Counted after the end value is written, because ApplyAt takes the direction from the
        // index of the loop being closed.
        ++c.completedLoops;
        c.loopTime = c.duration > 0 ? c.loopTime - c.duration : 0;
        // A count of 0 also ends here, after one loop.
        if (c.loops >= 0 && c.completedLoops >= c.loops) {
            if (!Call(c, c.onUpdate)) return;
            if (!Call(c, c.onStepComplete)) return;
            c.completed = true;
            c.finished = true;
            if (!c.OwnerAlive()) return;
            if (c.onComplete) {
                auto fn = c.onComplete;
                RunGuarded("A tween callback", fn);
            }
            if (c.OwnerAlive() && c.onKill) {
                auto fn = c.onKill;
                RunGuarded("A tween callback", fn);
            }
            return;
        }
        if (!Call(c, c.onStepComplete)) return;
        // An endless loop of no length moves on one loop per update; a stall
        // far longer than a loop skips the loops it cannot show.
        if (c.duration <= 0) {
            if (c.loops < 0) {
                Call(c, c.onUpdate);
                return;
            }
            continue;
        }
        // After more than 1000 loops in one step only the remainder below one duration is kept.
        // The skipped loops are not added to completedLoops and raise no onStepComplete.
        if (guard > 1000) c.loopTime = std::fmod(c.loopTime, c.duration);
    }
}

void TweenManager::Update(float dt) {
    ++updating_;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> c = tweens_[i];
        Step(*c, dt);
    }
    --updating_;
    // A callback may call Update again; only the outermost call may erase, as the outer loop is
    // still indexing tweens_.
    if (updating_ == 0) {
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                     [](const std::shared_ptr<TweenCore>& c) { return c->finished || !c->OwnerAlive(); }),
                      tweens_.end());
        for (auto& p : pending_) tweens_.push_back(std::move(p));
        pending_.clear();
    }
}

int TweenManager::KillAll(ObjectId target, bool complete) {
    if (target.IsNull()) return 0;
    // Matches are gathered first because Kill runs callbacks that can add tweens and so change the
    // lists being walked.
    std::vector<std::shared_ptr<TweenCore>> hit;
    for (auto* list : {&tweens_, &pending_})
        for (auto& c : *list)
            if (!c->finished && c->target == target) hit.push_back(c);
    for (auto& c : hit) Kill(*c, complete);
    return static_cast<int>(hit.size());
}

void TweenManager::Clear() {
    // Marking comes first, so that an update in progress skips these tweens even though its list
    // cannot be emptied yet.
    for (auto& c : tweens_) c->finished = true;
    for (auto& c : pending_) c->finished = true;
    if (updating_ == 0) {
        tweens_.clear();
        pending_.clear();
    }
}

}  // namespace engine
