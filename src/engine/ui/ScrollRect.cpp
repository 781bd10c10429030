/*
 * Scrolls a content rectangle in response to drag events and, once per LateUpdate, springs it back
 * or lets it glide. UpdateBounds measures view and content in the viewport's local space,
 * CalculateOffset turns those bounds into the correction that closes a gap at an edge, and
 * SetContentAnchoredPosition applies a move and measures again. The bounds go stale as soon as the
 * content moves, so they must be refreshed before being used. Velocity is gathered while dragging
 * and spent after release.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}

namespace {

float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }

// How far an over-stretched drag shows: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // Approaches viewSize but never reaches it: 100 over in a view of 100 shows about 35.5. The
    // sign follows over.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the usual game-engine SmoothDamp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps the division below finite when elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Landing on or past the target pins the result there with zero speed, so the spring does not
    // swing back and forth.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

// Null when no viewport is set and this object has no RectTransform.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content.Get();
    if (!view) return;
    Rect vr = view->rect();
    view_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    if (!c) {
        content_ = {};
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 mx{-mn.x, -mn.y};
    for (const Vector3& w : corners) {
        Vector2 l;
        // A collapsed view cannot map points; treating the content as exactly filling it yields no
        // correction and nothing hidden.
        if (!view->ScreenToLocal({w.x, w.y}, l)) {
            content_ = view_;
            return;
        }
        mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
        mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
    }
    // Content smaller than the view counts as the view's size, grown about its pivot.
    Vector2 size = mx - mn, vsize = view_.size();
    // The pivot decides which side gets the padding. Content at y 200 to 300 with pivot y 1, in a
    // view from 0 to 300, counts as 0 to 300, so it rests at the top.
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = Axis(vsize, a) - Axis(size, a);
        if (excess > 0) {
            float lo = Axis(mn, a) - excess * Axis(pivot, a);
            SetAxis(mn, a, lo);
            SetAxis(mx, a, lo + Axis(vsize, a));
        }
    }
    content_ = {mn, mx};
}

// Returns what to add after moving by delta from the measured bounds. With a view of 0 to 300 and
// content at -100 to 300, a delta of 150 puts the left edge at 50, so the offset is -50. A
// disabled axis gives zero. Padded content is at least as large as the view, so only one side can
// show a gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = content_.min, mx = content_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        if (mn.x > view_.min.x)
            offset.x = view_.min.x - mn.x;
        else if (mx.x < view_.max.x)
            offset.x = view_.max.x - mx.x;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        if (mx.y < view_.max.y)
            offset.y = view_.max.y - mx.y;
        else if (mn.y > view_.min.y)
            offset.y = view_.min.y - mn.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    // A disabled axis keeps its current coordinate, whatever the caller asks for.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::NormalizedAxis(int a) {
    UpdateBounds();
    float cs = Axis(content_.size(), a), vs = Axis(view_.size(), a);
    if (cs <= vs + 1e-4f) return Axis(view_.min, a) > Axis(content_.min, a) + 1e-4f ? 1.0f : 0.0f;
    // Content at -50 to 350 in a view of 0 to 300 reads 50 / 100 = 0.5. Over-stretched content
    // reads below 0 or above 1.
    return (Axis(view_.min, a) - Axis(content_.min, a)) / (cs - vs);
}

void ScrollRect::SetNormalizedAxis(float value, int a) {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    float hidden = Axis(content_.size(), a) - Axis(view_.size(), a);
    // The inverse of NormalizedAxis: with 100 hidden and a view starting at 0, a value of 0.25
    // puts the content's lower edge at -25. The value is not clamped.
    float wantMin = Axis(view_.min, a) - value * hidden;
    float shift = wantMin - Axis(content_.min, a);
    if (std::fabs(shift) > 0.01f) {
        Vector2 ap = c->anchoredPosition();
        SetAxis(ap, a, Axis(ap, a) + shift);
        c->SetAnchoredPosition(ap);
        SetAxis(velocity_, a, 0);
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() { return {NormalizedAxis(0), NormalizedAxis(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedAxis(p.x, 0);
    SetNormalizedAxis(p.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() { return NormalizedAxis(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedAxis(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content.Get();
    if (!view || !c) return;
    UpdateBounds();
    // From where the press began, so the content stays under the finger
    // rather than lagging by the drag threshold.
    if (!view->ScreenToLocal(e.pressPosition, pointerStartLocal_)) return;
    // Reached only when the press point could be mapped; otherwise dragging_ is not set here.
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content.Get();
    if (!dragging_ || !view || !c) return;
    Vector2 local;
    if (!view->ScreenToLocal(e.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than added up per event, so the rubber effect
    // does not compound.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    // First pulls the content back to the edge, which is where Clamped stops. Elastic then gives
    // part of it back: 100 past the edge of a 300 wide view shows as about 46.5.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.size().y);
    }
    SetContentAnchoredPosition(position);
}

// velocity_ is kept, so LateUpdate can glide on from the release speed.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

// Without this reset, a view disabled in mid-drag would still count as dragged when enabled again.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring goes before inertia on an axis past its edge, and starts from the current
            // velocity, so a glide runs into the stretch without a jump in speed.
            if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
                float speed = Axis(velocity_, a);
                float p = Axis(position, a);
                SetAxis(position, a, SmoothDamp(p, p + Axis(offset, a), speed, elasticity, dt));
                if (std::fabs(speed) < 1) speed = 0;
                SetAxis(velocity_, a, speed);
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 in one second. Speeds under 1 are cut to zero so the
                // glide ends.
                float v = Axis(velocity_, a) * std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                SetAxis(velocity_, a, v);
                SetAxis(position, a, Axis(position, a) + v * dt);
            } else {
                SetAxis(velocity_, a, 0);
            }
        }
        if (movementType == MovementType::Clamped) {
            // The content has not moved yet, so the measured bounds still match its anchored
            // position and the difference is the right delta.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Must run before prevPosition_ is updated below. Blending evens out jerky frames: at 60
    // frames per second each one contributes about a sixth, and from 0.1 seconds up the fresh
    // speed replaces the old.
    if (dragging_ && inertia && dt > 0) {
        Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
        float k = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (fresh - velocity_) * k;
    }
    Vector2 pos = c->anchoredPosition();
    if (!hasPrev_ || !(view_ == prevView_) || !(content_ == prevContent_) || pos != prevPosition_) {
        // The first pass only records a baseline. pos was read before this call, so a listener
        // that moves the content causes another event on the next pass.
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        prevView_ = view_;
        prevContent_ = content_;
        prevPosition_ = pos;
        hasPrev_ = true;
    }
}

}  // namespace engine
