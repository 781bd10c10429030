/*
 * Fits root canvases to the window and finds them for drawing and pointer input. Each canvas joins
 * a process-wide list on construction and leaves it on destruction, and RootCanvases filters that
 * list. Sizes and conversions all derive from ScaleFor, computed anew from the current Screen size
 * on each call. Only enabled canvases count as ancestors, so disabling an outer one turns those
 * directly below it into roots.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICast.h"

namespace engine {
namespace {
// With several enabled canvases on one object the last one wins. Only the component's own flag is
// checked, not whether the object is active.
Canvas* EnabledCanvasOn(const GameObject* g) {
    Canvas* found = nullptr;
    for (size_t i = 1; i < g->componentCount(); ++i)
        if (Canvas* c = UICast<Canvas>(g->componentAt(i)); c && c->enabled()) found = c;
    return found;
}

// Every Canvas in existence, so that finding a scene's root canvases (which
// the event system does each frame, and drawing too) costs the canvases
// rather than a walk over every object of the scene. Never freed: canvases
// may outlive the statics of this file at exit.
std::vector<Canvas*>& AllCanvases() {
    static auto* all = new std::vector<Canvas*>;
    return *all;
}

// Sibling indices from the scene root down to g: ordering by them is the
// order of a depth-first walk of the hierarchy.
std::vector<int> HierarchyPath(const GameObject* g) {
    std::vector<int> path;
    for (; g; g = g->parent()) path.push_back(g->transform()->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}
}  // namespace

Canvas::Canvas() { AllCanvases().push_back(this); }

Canvas::~Canvas() {
    std::vector<Canvas*>& all = AllCanvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFor(Vector2 ref, ScaleMode mode, float match, float w, float h) {
    // A missing size gives 1, which keeps the divisions and logarithms here defined and lets
    // callers divide by the result.
    if (ref.x <= 0 || ref.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    // A 1440×1280 window on a 720×1280 reference gives sx = 2 and sy = 1: Expand picks 1, Shrink
    // 2, and a match of 0.5 gives 2^0.5, about 1.41.
    float sx = w / ref.x, sy = h / ref.y;
    switch (mode) {
        case ScaleMode::Expand: return std::min(sx, sy);
        case ScaleMode::Shrink: return std::max(sx, sy);
        case ScaleMode::MatchWidthOrHeight: {
            float m = Clamp01(match);
            return std::exp2(Lerp(std::log2(sx), std::log2(sy), m));
        }
    }
    return 1.0f;
}

float Canvas::scaleFactor() const {
    return ScaleFor(referenceResolution, scaleMode, matchWidthOrHeight, static_cast<float>(Screen::width()),
                    static_cast<float>(Screen::height()));
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 p) const {
    // Scaling alone is enough because Refresh puts the canvas's bottom-left corner at the screen
    // origin.
    float s = scaleFactor();
    return {p.x / s, p.y / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 p) const {
    float s = scaleFactor();
    return {p.x * s, p.y * s};
}

RectTransform* Canvas::rectTransform() const {
    return gameObject() ? UICast<RectTransform>(gameObject()->transform()) : nullptr;
}

// Looks at ancestors only: the canvas's own enabled flag and other canvases on the same object
// play no part.
bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject() ? gameObject()->parent() : nullptr; p; p = p->parent())
        if (EnabledCanvasOn(p)) return false;
    return true;
}

void Canvas::Awake() {
    if (!rectTransform())
        spdlog::error("Canvas on '{}' needs a RectTransform; it lays out nothing", gameObject()->name());
    Refresh();
}

void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    // A nested canvas keeps its authored rectangle, since the outer tree lays it out.
    if (!rt || !isRootCanvas()) return;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A window without area leaves the last layout in place.
    if (w <= 0 || h <= 0) return;
    float s = scaleFactor();
    // Anchored to the corner with a central pivot, the root has its anchored position at the
    // window's centre in pixels. At 1440×2560 the scale is 2, so a size of 720×1280 units covers
    // the window.
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({w / s, h / s});
    if (rt->localScale() != Vector3{s, s, 1}) rt->SetLocalScale({s, s, 1});
    if (rt->localRotation() != Quaternion{}) rt->SetLocalRotation({});
    if (rt->parent()) {
        // Under a parent the anchored position would be relative to that parent, so the world
        // position is set instead. The squared tolerance amounts to 0.001 pixel.
        Vector3 want{w * 0.5f, h * 0.5f, 0};
        if ((rt->position() - want).SqrLength() > 1e-6f) rt->SetPosition(want);
    } else if (rt->anchoredPosition() != Vector2{w * 0.5f, h * 0.5f}) {
        rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
    }
}

// The climb goes on past the first match, so the last one found is the outermost.
Canvas* Canvas::RootOf(const GameObject* g) {
    Canvas* found = nullptr;
    for (; g; g = g->parent())
        if (Canvas* c = EnabledCanvasOn(g)) found = c;
    return found;
}

std::vector<Canvas*> Canvas::RootCanvases(const Scene& scene) {
    struct Found {
        Canvas* canvas;
        std::vector<int> path;
    };
    std::vector<Found> found;
    for (Canvas* c : AllCanvases()) {
        const GameObject* g = c->gameObject();
        if (!g || g->scene() != &scene || !c->enabled() || !g->activeInHierarchy()) continue;
        // An object's last enabled canvas speaks for it; one below another adds nothing.
        if (EnabledCanvasOn(g) != c) continue;
        bool nested = false;
        for (const GameObject* p = g->parent(); p && !nested; p = p->parent()) nested = EnabledCanvasOn(p) != nullptr;
        if (!nested) found.push_back({c, HierarchyPath(g)});
    }
    // Drawing order: sortingOrder, then the hierarchy's order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        // Paths compare element by element: {0, 3} comes before {1}, as everything under the first
        // scene root precedes the second.
        return a.path < b.path;
    });
    std::vector<Canvas*> out;
    out.reserve(found.size());
    for (const Found& f : found) out.push_back(f.canvas);
    return out;
}

}  // namespace engine
