// Tween: a handle to a running tween, and the factories that start them.
//
//   Tween::Scale(transform, Vector3{1, 1, 1}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tween::Float(0, 1, 2.0f, [](float v) { ... }).SetLoops(-1, LoopType::Yoyo);
//   Tween t = Tween::Fade(image, 0.5f, 0.3f);  ...  t.Kill();
//
// A tween starts playing at the next TweenManager update after its delay; its
// start value is read then (From() gives one instead). Default easing OutQuad.
// Loops: a count (-1 for endless) of Restart (each loop from the start) or Yoyo
// (every other loop plays backwards). Callbacks: OnStart when it begins to play,
// OnUpdate after each update's value, OnStepComplete at the end of each loop,
// OnComplete at the end, OnKill whenever it ends (completed or killed).
//
// A tween is bound to an owner object (the transform or graphic it drives, or
// the owner given to Float / To). When the owner is destroyed the tween ends
// without calling anything. Tweens keep running while their object is hidden.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTrack.h"

namespace engine {

class Transform;
class TweenManager;

enum class LoopType { Restart, Yoyo };
// Fast: the shortest way to the end rotation. Beyond360: the Euler angles are
// blended as numbers, so 0 to 360 turns a full circle.
enum class RotateMode { Fast, Beyond360 };

namespace tween_detail {
struct TweenCore;
}

class Tween {
public:
    Tween() = default;

    // Transforms: world and local position (whole or one axis), scale,
    // rotation (Euler degrees).
    static Tween Move(Transform* t, const Vector3& to, float duration);
    static Tween MoveX(Transform* t, float to, float duration);
    static Tween MoveY(Transform* t, float to, float duration);
    static Tween MoveZ(Transform* t, float to, float duration);
    static Tween LocalMove(Transform* t, const Vector3& to, float duration);
    static Tween LocalMoveX(Transform* t, float to, float duration);
    static Tween LocalMoveY(Transform* t, float to, float duration);
    static Tween LocalMoveZ(Transform* t, float to, float duration);
    static Tween Scale(Transform* t, const Vector3& to, float duration);
    static Tween Scale(Transform* t, float uniform, float duration);
    static Tween Rotate(Transform* t, const Vector3& euler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* t, const Vector3& euler, float duration, RotateMode mode = RotateMode::Fast);

    // A plain number from `from` to `to`, handed to `setter`.
    static Tween Float(float from, float to, float duration, std::function<void(float)> setter,
                       const Object* owner = nullptr);
    // Anything with a getter and a setter.
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, const T& to, float duration,
                    const Object* owner = nullptr) {
        return Make(std::make_unique<ValueTrack<T>>(std::move(getter), std::move(setter), to), duration, owner);
    }
    // Colour and alpha of anything with color() and SetColor(Color): UI images,
    // raw images and texts, with no dependency between the two libraries.
    template <class G>
    static Tween ColorTo(G* g, const Color& to, float duration) {
        if (!g) return NullTarget("ColorTo");
        return To<Color>([g] { return g->color(); }, [g](const Color& c) { g->SetColor(c); }, to, duration, g);
    }
    template <class G>
    static Tween Fade(G* g, float alpha, float duration) {
        if (!g) return NullTarget("Fade");
        return To<float>([g] { return g->color().a; },
                         [g](const float& a) {
                             Color c = g->color();
                             c.a = a;
                             g->SetColor(c);
                         },
                         alpha, duration, g);
    }
    // Anchored position of anything with anchoredPosition() / SetAnchoredPosition (a RectTransform).
    template <class R>
    static Tween AnchorMove(R* r, Vector2 to, float duration) {
        if (!r) return NullTarget("AnchorMove");
        return To<Vector2>([r] { return r->anchoredPosition(); }, [r](const Vector2& v) { r->SetAnchoredPosition(v); },
                           to, duration, r);
    }

    // Settings; call them right after making the tween.
    Tween& SetEase(Ease ease);
    Tween& SetEase(std::function<float(float)> curve);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // End value counted from the start value (positions, scales, numbers).
    Tween& SetRelative();
    // Starts from this value (written at once) instead of the current one.
    Tween& From(float v);
    Tween& From(const Vector2& v);
    Tween& From(const Vector3& v);
    Tween& From(const Color& v);
    Tween& From(const Quaternion& v);
    // The object KillAll(target) finds this tween by (defaults to its owner).
    Tween& SetTarget(const Object* target);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // Ends the tween. complete: jump to the end value first and call OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // Not yet ended (neither completed nor killed, owner alive).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    int CompletedLoops() const;
    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween& o) const { return core_ == o.core_; }

    // Ends every tween whose target is `target`; returns how many.
    static int KillAll(const Object* target, bool complete = false);

private:
    static Tween Make(std::unique_ptr<TweenTrack> track, float duration, const Object* owner);
    static Tween NullTarget(const char* what);
    Tween& FromValue(const TweenValue& v);

    std::shared_ptr<tween_detail::TweenCore> core_;
};

}  // namespace engine
