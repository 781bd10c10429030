#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICast.h"

namespace engine {
namespace {
Canvas* EnabledCanvasOn(const GameObject* g) {
    Canvas* found = nullptr;
    for (size_t i = 1; i < g->componentCount(); ++i)
        if (Canvas* c = UICast<Canvas>(g->componentAt(i)); c && c->enabled()) found = c;
    return found;
}
}  // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFor(Vector2 ref, ScaleMode mode, float match, float w, float h) {
    if (ref.x <= 0 || ref.y <= 0 || w <= 0 || h <= 0) return 1.0f;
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
    if (!rt || !isRootCanvas()) return;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0) return;
    float s = scaleFactor();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({w / s, h / s});
    if (rt->localScale() != Vector3{s, s, 1}) rt->SetLocalScale({s, s, 1});
    if (rt->localRotation() != Quaternion{}) rt->SetLocalRotation({});
    if (rt->parent()) {
        Vector3 want{w * 0.5f, h * 0.5f, 0};
        if ((rt->position() - want).SqrLength() > 1e-6f) rt->SetPosition(want);
    } else if (rt->anchoredPosition() != Vector2{w * 0.5f, h * 0.5f}) {
        rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
    }
}

Canvas* Canvas::RootOf(const GameObject* g) {
    Canvas* found = nullptr;
    for (; g; g = g->parent())
        if (Canvas* c = EnabledCanvasOn(g)) found = c;
    return found;
}

std::vector<Canvas*> Canvas::RootCanvases(const Scene& scene) {
    std::vector<Canvas*> out;
    std::vector<GameObject*> stack;
    for (size_t i = scene.rootCount(); i-- > 0;) stack.push_back(scene.root(i));
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy()) continue;
        if (Canvas* canvas = EnabledCanvasOn(g)) {
            out.push_back(canvas);
            continue;
        }
        for (size_t i = g->childCount(); i-- > 0;) stack.push_back(g->child(i));
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace engine
