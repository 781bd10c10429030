// RectTransform: a Transform with a rectangle laid out against its parent's.
// The rectangle's size is parentSize × (anchorMax − anchorMin) + sizeDelta; its
// pivot sits at anchoredPosition from the anchor reference point (the anchors'
// corners blended by the pivot). Scale and rotation are the Transform's.
//
// anchoredPosition is kept across parent resizes (a child pinned to the top
// stays at the top when the canvas grows). Writing the local or world position
// directly (tweens, SetParent keeping the world pose) is also honoured: the
// anchored position is re-derived from it the next time it is read.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

class RectTransform : public Transform {
    CUPDROP_COMPONENT(RectTransform)
public:
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);

    // Edges relative to the anchors' corners (lower-left and upper-right).
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    enum class Axis { Horizontal, Vertical };
    // Sets the size along one axis, whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space: the pivot is at the origin.
    Rect rect() const;
    Vector2 size() const;
    // The rectangle this transform would have inside a parent rectangle.
    Rect RectIn(const Rect& parent) const;
    // The parent's rectangle in its local space (zero at the origin when the
    // parent is no RectTransform).
    Rect parentRect() const;

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    // Under a screen canvas, world space is screen pixels.
    void GetWorldCorners(Vector3 out[4]) const;
    Vector2 worldCenter() const;
    // A world (screen) point in local rectangle coordinates; false when the
    // rectangle has collapsed and the point cannot be mapped.
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;

    // Brings the local position in line with the anchored position (or the
    // other way after a direct write). `parent` is the parent's rectangle.
    void SyncLayout(const Rect& parent);
    void SyncLayout() { SyncLayout(parentRect()); }
    // Same for this transform and every RectTransform below it.
    void SyncLayoutTree();

private:
    Vector2 AnchorReference(const Rect& parent) const;
    Vector2 SizeIn(const Rect& parent) const;
    // Keeps children pinned while this rectangle changes.
    template <class F>
    void ChangeRect(F&& change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector2 anchoredPosition_{};
    mutable Vector2 syncedLocal_{};  // local x, y as last laid out
};

}  // namespace engine

namespace engine {

class Scene;

// Creates an object that carries a RectTransform from the start, under parent
// (active, like Scene::CreateGameObject). Swapping the transform of an object
// that is already awake is not supported, so UI code builds objects this way.
GameObject* CreateUIObject(Scene& scene, std::string name, GameObject* parent = nullptr);

}  // namespace engine
