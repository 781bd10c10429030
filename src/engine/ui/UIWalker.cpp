/*
 * Walks a canvas's tree parent first, handing each active node's matrix, rectangle and clip to
 * Visit and then passing them down to its children. A node's layout is synced against its parent's
 * rectangle before its matrix is built, and an enabled mask narrows the clip before the visit. Two
 * free helpers map between a node's local plane and the screen.
 */
#include "engine/ui/UIWalker.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICast.h"

namespace engine {

Rect ScreenBounds(const Matrix4x4& m, const Rect& r) {
    Vector3 c[4] = {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
                    m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0})};
    // All four corners count, since rotation can make any of them the extreme: a 10 by 10 square
    // turned 45 degrees gives bounds about 14.1 wide.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ScreenToNodeLocal(const Matrix4x4& m, const Rect& r, Vector2 screen, Vector2& local) {
    // Solve screen = origin + a·xAxis + b·yAxis in the plane of the rectangle.
    Vector3 o = m.MultiplyPoint({0, 0, 0});
    Vector3 ax = m.MultiplyVector({1, 0, 0}), ay = m.MultiplyVector({0, 1, 0});
    // Zero when an axis has no length or the two are parallel, so no single answer exists. With
    // origin (100, 50) and scale 2, screen (120, 60) gives det 4 and local (10, 5).
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::fabs(det) < 1e-12f) return false;
    float dx = screen.x - o.x, dy = screen.y - o.y;
    local = {(dx * ay.y - dy * ay.x) / det, (ax.x * dy - ax.y * dx) / det};
    (void)r;
    return true;
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that lie apart give a zero width or height, never a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

void UIWalker::Walk(Canvas& canvas) {
    canvas.Refresh();
    GameObject* g = canvas.gameObject();
    if (!g || !g->activeInHierarchy()) return;
    Transform* parent = g->transform()->parent();
    Matrix4x4 parentWorld = parent ? parent->localToWorldMatrix() : Matrix4x4::Identity();
    Rect parentRect;
    if (auto* rt = UICast<RectTransform>(g->transform())) parentRect = rt->parentRect();
    WalkNode(g, parentWorld, parentRect, false, {});
}

void UIWalker::WalkNode(GameObject* g, const Matrix4x4& parentWorld, const Rect& parentRect, bool clip,
                        const Rect& clipRect) {
    if (!g->activeInHierarchy()) return;
    UINode n;
    n.gameObject = g;
    Transform* t = g->transform();
    n.rectTransform = UICast<RectTransform>(t);
    if (n.rectTransform) {
        n.rectTransform->SyncLayout(parentRect);
        n.rect = n.rectTransform->RectIn(parentRect);
    }
    n.world = parentWorld * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    n.clip = clip;
    n.clipRect = clipRect;
    if (n.rectTransform) {
        for (size_t i = 1; i < g->componentCount(); ++i) {
            auto* mask = UICast<RectMask2D>(g->componentAt(i));
            if (mask && mask->enabled()) {
                Rect b = ScreenBounds(n.world, n.rect);
                // The mask clips its own node as well as everything below it, and nested masks can
                // only shrink the area.
                n.clipRect = n.clip ? Intersect(n.clipRect, b) : b;
                n.clip = true;
                break;
            }
        }
    }
    Visit(n);
    // A visit may change the hierarchy (it should not, but must not crash us).
    for (size_t i = 0; i < g->childCount(); ++i) WalkNode(g->child(i), n.world, n.rect, n.clip, n.clipRect);
}

}  // namespace engine
