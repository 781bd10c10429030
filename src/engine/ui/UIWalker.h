// UIWalker: visits the active objects of a canvas in drawing order (depth
// first, children in sibling order, so later siblings are on top), bringing
// each RectTransform's layout up to date on the way and carrying the world
// matrix and the clip of the masks above. Drawing and the pointer raycast both
// walk the tree this way, so they always agree on what is on top.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/ui/UICast.h"

namespace engine {

class Canvas;
class RectTransform;

struct UINode {
    GameObject* gameObject = nullptr;
    RectTransform* rectTransform = nullptr;  // null for a plain Transform in the tree
    Matrix4x4 world;
    Rect rect;  // local rectangle (zero for a plain Transform)
    bool clip = false;
    Rect clipRect;  // screen pixels
};

class UIWalker {
public:
    virtual ~UIWalker() = default;
    // Walks one root canvas (refreshing it to the window first).
    void Walk(Canvas& canvas);

protected:
    virtual void Visit(const UINode& node) = 0;

private:
    void WalkNode(GameObject* g, const Matrix4x4& parentWorld, const Rect& parentRect, bool clip, const Rect& clipRect);
};

// Screen-aligned bounds of a local rectangle under a world matrix.
Rect ScreenBounds(const Matrix4x4& world, const Rect& local);
// Maps a screen point into a node's local rectangle space; false when the
// rectangle has collapsed.
bool ScreenToNodeLocal(const Matrix4x4& world, const Rect& rect, Vector2 screen, Vector2& local);

}  // namespace engine
