// The value a tween drives, reached through a getter and a setter so that
// tweens need to know nothing of the types they animate (and those types need
// to know nothing of tweens). The start value is read when the tween begins to
// play (after its delay), unless From() gave one.
#pragma once

#include <functional>
#include <type_traits>
#include <variant>

#include "engine/core/Math.h"

namespace engine {

using TweenValue = std::variant<float, Vector2, Vector3, Color, Quaternion>;

class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    // Reads the start value, unless one was given.
    virtual void Capture() = 0;
    // Writes the value at eased progress e (0 start, 1 end; may overshoot).
    virtual void Apply(float e) = 0;
    // Gives the start value and writes it at once; false for a value of the wrong kind.
    virtual bool SetFrom(const TweenValue& v) = 0;
    // The end value counts from the start value (additive values only).
    virtual bool SetRelative() = 0;
};

namespace tween_detail {

inline float Interpolate(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Interpolate(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 Interpolate(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Color Interpolate(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }
// Shortest path.
inline Quaternion Interpolate(const Quaternion& a, const Quaternion& b, float t) { return Quaternion::Slerp(a, b, t); }

template <class T>
bool Convert(const TweenValue& v, T& out) {
    if (const T* p = std::get_if<T>(&v)) {
        out = *p;
        return true;
    }
    if constexpr (std::is_same_v<T, Vector3>) {
        if (const float* f = std::get_if<float>(&v)) {
            out = {*f, *f, *f};
            return true;
        }
    }
    if constexpr (std::is_same_v<T, Quaternion>) {
        if (const Vector3* e = std::get_if<Vector3>(&v)) {
            out = Quaternion::Euler(*e);
            return true;
        }
    }
    return false;
}

}  // namespace tween_detail

template <class T>
class ValueTrack : public TweenTrack {
public:
    ValueTrack(std::function<T()> get, std::function<void(const T&)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}

    void Capture() override {
        if (!hasFrom_ && get_) start_ = get_();
        if constexpr (kAdditive) {
            if (relative_) end_ = start_ + end_;
        }
        relative_ = false;
    }
    void Apply(float e) override {
        if (set_) set_(tween_detail::Interpolate(start_, end_, e));
    }
    bool SetFrom(const TweenValue& v) override {
        T value{};
        if (!tween_detail::Convert(v, value)) return false;
        start_ = value;
        hasFrom_ = true;
        if (set_) set_(start_);
        return true;
    }
    bool SetRelative() override {
        if constexpr (kAdditive) {
            relative_ = true;
            return true;
        }
        return false;
    }

private:
    static constexpr bool kAdditive =
        std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>;
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T start_{};
    T end_;
    bool hasFrom_ = false;
    bool relative_ = false;
};

}  // namespace engine
