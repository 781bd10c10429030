/*
 * Creates tweens and lets callers configure and control them through a light handle. A factory
 * checks its target, wraps a getter and a setter in a track, and Make puts that into a shared
 * TweenCore which it also adds to the current TweenManager. Copies of a handle share that core, so
 * a change through one shows in the others. A handle without a core, as returned for a null
 * target, accepts the whole chain of setters and does nothing. The setters return the handle
 * itself so they can be chained; some take effect only before the tween has started.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using tween_detail::TweenCore;

// `owner` ties the tween to an object's lifetime, while `target` is the key that KillAll matches;
// both begin as the same id and SetTarget changes only the latter. Without an owner, `tracked` is
// not set here.
Tween Tween::Make(std::unique_ptr<TweenTrack> track, float duration, const Object* owner) {
    Tween t;
    t.core_ = std::make_shared<TweenCore>();
    t.core_->track = std::move(track);
    // A negative duration becomes 0.
    t.core_->duration = std::max(0.0f, duration);
    if (owner) {
        t.core_->owner = owner->Id();
        t.core_->target = owner->Id();
        t.core_->tracked = true;
    }
    TweenManager::Current().Add(t.core_);
    return t;
}

// Logs and returns an empty handle, so callbacks set on it later are dropped and will not run.
Tween Tween::NullTarget(const char* what) {
    spdlog::error("Tween::{}: no target; nothing is animated", what);
    return {};
}

namespace {
// Shared null check for the Transform factories. `make` is called before this returns, so the
// outer lambdas may capture the factory's arguments by reference.
template <class F>
Tween TransformTween(Transform* t, const char* what, F&& make) {
    if (!t) {
        spdlog::error("Tween::{}: no target; nothing is animated", what);
        return {};
    }
    return make(t);
}
}  // namespace

Tween Tween::Move(Transform* t, const Vector3& to, float d) {
    return TransformTween(t, "Move", [&](Transform* x) {
        // The inner lambdas run long after this call, so they copy the pointer `x` rather than
        // refer to locals. Passing `x` last makes the Transform the owner, which the OwnerAlive
        // checks depend on.
        return To<Vector3>([x] { return x->position(); }, [x](const Vector3& v) { x->SetPosition(v); }, to, d, x);
    });
}

// Each write reads the current vector and replaces one component, so MoveX and MoveY can run
// together on one Transform: with position (1, 2, 3), MoveX writing 5 stores (5, 2, 3). `#Name`
// puts the factory's name in the error message.
#define CUPDROP_AXIS_TWEEN(Name, getter, setter, axis)                                          \
    Tween Tween::Name(Transform* t, float to, float d) {                                        \
        return TransformTween(t, #Name, [&](Transform* x) {                                     \
            return To<float>([x] { return x->getter().axis; },                                  \
                             [x](const float& v) {                                              \
                                 Vector3 p = x->getter();                                       \
                                 p.axis = v;                                                    \
                                 x->setter(p);                                                  \
                             },                                                                 \
                             to, d, x);                                                         \
        });                                                                                     \
    }

CUPDROP_AXIS_TWEEN(MoveX, position, SetPosition, x)
CUPDROP_AXIS_TWEEN(MoveY, position, SetPosition, y)
CUPDROP_AXIS_TWEEN(MoveZ, position, SetPosition, z)
CUPDROP_AXIS_TWEEN(LocalMoveX, localPosition, SetLocalPosition, x)
CUPDROP_AXIS_TWEEN(LocalMoveY, localPosition, SetLocalPosition, y)
CUPDROP_AXIS_TWEEN(LocalMoveZ, localPosition, SetLocalPosition, z)
#undef CUPDROP_AXIS_TWEEN

Tween Tween::LocalMove(Transform* t, const Vector3& to, float d) {
    return TransformTween(t, "LocalMove", [&](Transform* x) {
        return To<Vector3>([x] { return x->localPosition(); }, [x](const Vector3& v) { x->SetLocalPosition(v); }, to,
                           d, x);
    });
}

Tween Tween::Scale(Transform* t, const Vector3& to, float d) {
    return TransformTween(t, "Scale", [&](Transform* x) {
        return To<Vector3>([x] { return x->localScale(); }, [x](const Vector3& v) { x->SetLocalScale(v); }, to, d, x);
    });
}

// The null check is left to the overload it calls.
Tween Tween::Scale(Transform* t, float uniform, float d) { return Scale(t, Vector3{uniform, uniform, uniform}, d); }

Tween Tween::Rotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    return TransformTween(t, "Rotate", [&](Transform* x) {
        // Euler angles are interpolated as plain numbers, so going from 0 to 720 makes two full
        // turns. As a quaternion, 720 degrees is the same orientation as 0 and the turns would be
        // lost.
        if (mode == RotateMode::Beyond360)
            return To<Vector3>([x] { return x->eulerAngles(); }, [x](const Vector3& v) { x->SetEulerAngles(v); }, euler,
                               d, x);
        return To<Quaternion>([x] { return x->rotation(); }, [x](const Quaternion& q) { x->SetRotation(q); },
                              Quaternion::Euler(euler), d, x);
    });
}

Tween Tween::LocalRotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    return TransformTween(t, "LocalRotate", [&](Transform* x) {
        if (mode == RotateMode::Beyond360)
            return To<Vector3>([x] { return x->localEulerAngles(); },
                               [x](const Vector3& v) { x->SetLocalEulerAngles(v); }, euler, d, x);
        return To<Quaternion>([x] { return x->localRotation(); }, [x](const Quaternion& q) { x->SetLocalRotation(q); },
                              Quaternion::Euler(euler), d, x);
    });
}

// Animates a plain number with no object to read from: the getter returns the captured `from`. A
// null owner is allowed; a setter that captures an object should come with that object as owner.
Tween Tween::Float(float from, float to, float d, std::function<void(float)> setter, const Object* owner) {
    auto set = [setter = std::move(setter)](const float& v) {
        // Calling an empty std::function throws, so a missing setter is skipped while the tween
        // still runs.
        if (setter) setter(v);
    };
    Tween t = To<float>([from] { return from; }, std::move(set), to, d, owner);
    return t;
}

Tween& Tween::SetEase(Ease e) {
    if (core_) {
        core_->ease = e;
        // Drops a custom curve set earlier, so the last SetEase call decides.
        core_->curve = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(std::function<float(float)> curve) {
    if (core_) core_->curve = std::move(curve);
    return *this;
}

Tween& Tween::SetDelay(float s) {
    // Ignored once the tween has started; a negative delay counts as none.
    if (core_ && !core_->started) core_->delayLeft = std::max(0.0f, s);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        // Any negative count is stored as -1, and 0 is raised to 1: -5 gives -1, 0 gives 1, 3
        // stays 3.
        core_->loops = loops < 0 ? -1 : std::max(1, loops);
        core_->yoyo = type == LoopType::Yoyo;
    }
    return *this;
}

// Has to be called before the start; later calls are ignored without a message. The error is
// logged only when the track itself refuses.
Tween& Tween::SetRelative() {
    if (core_ && core_->track && !core_->started && !core_->track->SetRelative())
        spdlog::error("Tween::SetRelative: this value cannot be relative");
    return *this;
}

// All From overloads end here, with the value converted to TweenValue. The track accepts it only
// if the kind fits, so From(float) on a Vector3 tween logs an error. Finished tweens and those
// whose owner is gone are left before the track is touched.
Tween& Tween::FromValue(const TweenValue& v) {
    if (!core_ || !core_->track || core_->finished) return *this;
    if (!core_->OwnerAlive()) return *this;
    if (!core_->track->SetFrom(v)) spdlog::error("Tween::From: value of the wrong kind for this tween");
    return *this;
}

Tween& Tween::From(float v) { return FromValue(v); }
Tween& Tween::From(const Vector2& v) { return FromValue(v); }
Tween& Tween::From(const Vector3& v) { return FromValue(v); }
Tween& Tween::From(const Color& v) { return FromValue(v); }
Tween& Tween::From(const Quaternion& v) { return FromValue(v); }

// Regroups the tween for KillAll without changing whose lifetime it follows. Null clears the
// target, and KillAll by object then no longer finds it.
Tween& Tween::SetTarget(const Object* target) {
    if (core_) core_->target = target ? target->Id() : ObjectId{};
    return *this;
}

// Each event holds one callback: setting it again replaces the former, and an empty function
// removes it.
Tween& Tween::OnStart(std::function<void()> fn) {
    if (core_) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (core_) core_->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (core_) core_->onKill = std::move(fn);
    return *this;
}

// Ending a tween goes through the manager, with `complete` passed on; the handle keeps its core,
// so IsComplete and CompletedLoops can still be asked afterwards.
void Tween::Kill(bool complete) {
    if (core_) TweenManager::Kill(*core_, complete);
}

// Only sets a flag, so a paused tween still counts as active but not as playing.
void Tween::Pause() {
    if (core_) core_->paused = true;
}

void Tween::Play() {
    if (core_) core_->paused = false;
}

bool Tween::IsActive() const { return core_ && !core_->finished && core_->OwnerAlive(); }
// Stays false until `started` is set, even for a tween that is active and not paused.
bool Tween::IsPlaying() const { return IsActive() && !core_->paused && core_->started; }
// Does not look at the owner, so the answer remains after that object is gone.
bool Tween::IsComplete() const { return core_ && core_->completed; }
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

int Tween::KillAll(const Object* target, bool complete) {
    // Null matches nothing, rather than the tweens whose target was cleared. Otherwise the
    // manager's result is returned.
    if (!target) return 0;
    return TweenManager::Current().KillAll(target->Id(), complete);
}

}  // namespace engine
