/*
 * Computes rectangles from anchors, pivot and size delta, and keeps the anchored position and the
 * Transform's local position in agreement. Rectangles are not stored but worked out on demand up
 * the parent chain. syncedLocal_ settles which position wins: a local x, y that differs from it
 * was written directly, so the anchored position is derived from it; otherwise the anchored
 * position drives the local one. Setters that alter the rectangle lay out the whole subtree before
 * and after the change.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/UICast.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Property<Vector2>(
         "anchorMin", [](const RectTransform& r) { return r.anchorMin(); },
         [](RectTransform& r, const Vector2& v) { r.SetAnchorMin(v); })
        .Property<Vector2>(
            "anchorMax", [](const RectTransform& r) { return r.anchorMax(); },
            [](RectTransform& r, const Vector2& v) { r.SetAnchorMax(v); })
        .Property<Vector2>(
            "pivot", [](const RectTransform& r) { return r.pivot(); },
            [](RectTransform& r, const Vector2& v) { r.SetPivot(v); })
        .Property<Vector2>(
            "sizeDelta", [](const RectTransform& r) { return r.sizeDelta(); },
            [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); })
        .Property<Vector2>(
            "anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
            [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); });
}

namespace {
RectTransform* AsRect(Transform* t) { return UICast<RectTransform>(t); }
}  // namespace

// Recursive: the parent's rect() asks for its own parent's rectangle, so the cost grows with
// depth. Tree walks pass the rectangle down instead.
Rect RectTransform::parentRect() const {
    if (RectTransform* p = AsRect(parent())) return p->rect();
    return {};
}

// With a parent 400 wide, anchors 0.25 to 0.75 and a size delta of 20, the width is 400 * 0.5 + 20
// = 220. When the anchors coincide, sizeDelta alone is the size. Nothing stops a negative result.
Vector2 RectTransform::SizeIn(const Rect& parent) const {
    return {parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {parent.x + parent.width * ax, parent.y + parent.height * ay};
}

Vector2 RectTransform::size() const { return SizeIn(parentRect()); }

// A 200 by 100 size with pivot (0.5, 0) gives x -100, y 0.
Rect RectTransform::RectIn(const Rect& parent) const {
    Vector2 s = SizeIn(parent);
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::rect() const { return RectIn(parentRect()); }

// Const, yet it refreshes the mutable fields when the local position was written directly since
// the last sync.
Vector2 RectTransform::anchoredPosition() const {
    const Vector3& lp = localPosition();
    if (lp.x != syncedLocal_.x || lp.y != syncedLocal_.y) {
        Vector2 ref = AnchorReference(parentRect());
        anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
        syncedLocal_ = {lp.x, lp.y};
    }
    return anchoredPosition_;
}

void RectTransform::SyncLayout(const Rect& parent) {
    Vector2 ref = AnchorReference(parent);
    Vector3 lp = localPosition();
    if (lp.x != syncedLocal_.x || lp.y != syncedLocal_.y) {
        anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
    } else {
        Vector2 want = ref + anchoredPosition_;
        if (want.x != lp.x || want.y != lp.y) SetLocalPosition({want.x, want.y, lp.z});
    }
    // Recorded after either branch; otherwise the next call would take this layout's own move for
    // a direct write.
    syncedLocal_ = {localPosition().x, localPosition().y};
}

void RectTransform::SyncLayoutTree() {
    SyncLayout();
    Rect own = rect();
    GameObject* go = gameObject();
    if (!go) return;
    // Iterative, so a deep hierarchy cannot exhaust the stack.
    std::vector<std::pair<GameObject*, Rect>> stack;
    // Pushed in reverse so the first child is popped first.
    for (size_t i = go->childCount(); i-- > 0;) stack.emplace_back(go->child(i), own);
    while (!stack.empty()) {
        auto [g, pr] = stack.back();
        stack.pop_back();
        RectTransform* rt = AsRect(g->transform());
        // Stays zero below a plain Transform, matching parentRect(), so RectTransforms further
        // down are still laid out.
        Rect mine{};
        if (rt) {
            rt->SyncLayout(pr);
            mine = rt->RectIn(pr);
        }
        for (size_t i = g->childCount(); i-- > 0;) stack.emplace_back(g->child(i), mine);
    }
}

// The second pass finds no direct writes, so anchored positions hold and local positions follow
// the new rectangle. For example, a child anchored at the right edge of a centred parent moves
// from x 100 to 150 when the width grows from 200 to 300.
template <class F>
void RectTransform::ChangeRect(F&& change) {
    // Settle pending direct writes against the old rectangle first.
    SyncLayoutTree();
    change();
    SyncLayoutTree();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == anchorMin_) return;
    ChangeRect([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == anchorMax_) return;
    ChangeRect([&] { anchorMax_ = v; });
}
// Both anchors change inside one ChangeRect, so the subtree is not laid out for a half-changed
// state.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    ChangeRect([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 v) {
    if (v == pivot_) return;
    ChangeRect([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == sizeDelta_) return;
    ChangeRect([&] { sizeDelta_ = v; });
}

// Children need no layout here: the rectangle in local space depends on size and pivot, not on
// position.
void RectTransform::SetAnchoredPosition(Vector2 v) {
    Rect pr = parentRect();
    SyncLayout(pr);
    anchoredPosition_ = v;
    Vector2 want = AnchorReference(pr) + v;
    SetLocalPosition({want.x, want.y, localPosition().z});
    syncedLocal_ = {localPosition().x, localPosition().y};
}

// With anchored x 10, size delta 100 and pivot 0.5, the offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const {
    Vector2 ap = anchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves one edge and keeps the other. Raising x from -40 to -20 in that example gives d = 20, size
// delta 80 and anchored x 20, so offsetMax stays 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    Vector2 ap = anchoredPosition();
    SetSizeDelta(sizeDelta_ - d);
    SetAnchoredPosition({ap.x + d.x * (1 - pivot_.x), ap.y + d.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    Vector2 ap = anchoredPosition();
    SetSizeDelta(sizeDelta_ + d);
    SetAnchoredPosition({ap.x + d.x * pivot_.x, ap.y + d.y * pivot_.y});
}

// Solves SizeIn for sizeDelta: a width of 300 in a 400 wide parent with anchors 0.5 apart needs
// 300 - 200 = 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    Rect pr = parentRect();
    Vector2 sd = sizeDelta_;
    if (axis == Axis::Horizontal)
        sd.x = s - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = s - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

// Const, yet it may move this transform and its ancestors, whose local positions must be settled
// before the world matrix is read.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    // Ancestors first: a parent resized since the last layout pass moves us.
    std::vector<RectTransform*> chain;
    for (Transform* t = const_cast<RectTransform*>(this); t; t = t->parent())
        if (RectTransform* r = AsRect(t)) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncLayout();
    Rect r = rect();
    Matrix4x4 m = localToWorldMatrix();
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

Vector2 RectTransform::worldCenter() const {
    Vector3 c[4];
    GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// Writes the point as corner + a * bottom edge + b * left edge and solves for a and b, so rotated
// rectangles work too. For corners (100, 100) to (300, 200), the point (150, 150) gives a = 0.25,
// b = 0.5. Neither is clamped: points outside map as well.
bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    Vector3 c[4];
    GetWorldCorners(c);
    Rect r = rect();
    Vector2 o{c[0].x, c[0].y}, u{c[3].x - c[0].x, c[3].y - c[0].y}, v{c[1].x - c[0].x, c[1].y - c[0].y};
    float det = u.x * v.y - u.y * v.x;
    // The edges span no area, so there is no solution; local is left untouched.
    if (std::fabs(det) < 1e-9f) return false;
    Vector2 d = screen - o;
    float a = (d.x * v.y - d.y * v.x) / det;
    float b = (u.x * d.y - u.y * d.x) / det;
    local = {r.x + a * r.width, r.y + b * r.height};
    return true;
}

GameObject* CreateUIObject(Scene& scene, std::string name, GameObject* parent) {
    GameObject* g = scene.CreateInactiveGameObject(std::move(name), parent);
    g->ReplaceTransform<RectTransform>();
    g->SetActive(true);
    return g;
}

}  // namespace engine
