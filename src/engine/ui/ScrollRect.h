// ScrollRect: a scroll view. Dragging moves `content` (a child of the
// viewport, which defaults to this object's rectangle) along the enabled
// axes; the content stays within the viewport, springing back (Elastic),
// stopping hard (Clamped) or not at all (Unrestricted). After a drag it may
// glide on and slow down (inertia). Put a RectMask2D on the viewport to clip.
//
// normalizedPosition: 0 shows the content's left / bottom end, 1 its right /
// top end; content no larger than the viewport reads 0. Setting a position
// stops any glide along that axis.
//
// Other components on this object may implement the drag handler interfaces
// too; they get the same drag events (a page snapper does).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    CUPDROP_COMPONENT(ScrollRect)
public:
    static void Reflect(TypeBuilder<ScrollRect>& t);

    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of speed kept per second

    // Told the normalised position whenever the content moved.
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    RectTransform* viewRect() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedAxis(float value, int axis);
    float NormalizedAxis(int axis);

    Bounds view_, content_;
    Bounds prevView_, prevContent_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
};

}  // namespace engine
