/*
 * Deactivates images named "Ribbon" that are drawn under a popup and meet its box on screen, and
 * remembers their objects so that they can be reactivated. Hide works out the popup's box from its
 * body at full size, raised to take in the body's own ribbon, then tests the scene's images
 * against that box. Repeated Hide calls add to one list, and Restore reactivates what is on it and
 * empties it.
 */
#include "core/RibbonCover.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr const char* kRibbon = "Ribbon";

struct ScreenBox {
    float x0, y0, x1, y1;
    // Boxes that only share an edge do not overlap: x from 0 to 10 and x from 10 to 20 gives
    // false.
    bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

ScreenBox BoxOf(const engine::RectTransform& r) {
    engine::Vector3 c[4];
    r.GetWorldCorners(c);
    // Starting from a real corner, not from zero, keeps the box from stretching to the origin.
    // Taking the extremes of all four corners keeps x0 <= x1 for a turned or mirrored rectangle.
    ScreenBox b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Only screens of the popup's canvas drawn before it count: the ad stand-in
// or a toast drawn over the popup keeps its ribbon.
bool DrawnUnder(const engine::Transform* popup, const engine::Transform* t) {
    const engine::Transform* canvas = popup->parent();
    if (!canvas) return false;
    while (t && t->parent() != canvas) t = t->parent();
    // t is null here when the object does not sit below the popup's canvas, and the answer is then
    // false.
    return t && t->GetSiblingIndex() < popup->GetSiblingIndex();
}
}  // namespace

void RibbonCover::Hide(engine::Transform* popup, engine::Transform* bodyTransform) {
    auto* body = dynamic_cast<engine::RectTransform*>(bodyTransform);
    auto* own = dynamic_cast<engine::RectTransform*>(popup);
    engine::Scene* s = popup ? popup->gameObject()->scene() : nullptr;
    if (!body || !own || !s) return;
    const engine::Vector2 centre = body->worldCenter();
    // Screen pixels per canvas unit, from the popup's own unscaled rectangle.
    const ScreenBox full = BoxOf(*own);
    // A popup 1080 units wide that covers 540 pixels gives 0.5, so a body 800 units wide has
    // half.x = 200. A zero width falls back to 1 and avoids the division.
    const float unit = own->rect().width > 0 ? (full.x1 - full.x0) / own->rect().width : 1.0f;
    const engine::Vector2 half{body->rect().width * unit / 2, body->rect().height * unit / 2};
    float top = centre.y + half.y;
    if (engine::Transform* ribbon = body->Find(kRibbon))
        if (auto* r = dynamic_cast<engine::RectTransform*>(ribbon)) {
            // A ribbon at local y 300 with height 100 reaches 350 units up, which is 175 pixels at
            // a unit of 0.5. max leaves the top alone when the ribbon ends inside the body.
            const float above = r->localPosition().y + r->rect().height / 2;
            top = std::max(top, centre.y + above * unit);
        }
    const ScreenBox popupBox{centre.x - half.x, centre.y - half.y, centre.x + half.x, top};
    for (engine::Image* img : s->FindObjectsOfType<engine::Image>()) {
        engine::GameObject* g = img->gameObject();
        auto* r = dynamic_cast<engine::RectTransform*>(img->transform());
        if (!r || g->name() != kRibbon || r->IsChildOf(popup)) continue;
        if (!DrawnUnder(popup, r)) continue;
        if (!BoxOf(*r).Overlaps(popupBox)) continue;
        g->SetActive(false);
        hidden_.emplace_back(g);
    }
}

void RibbonCover::Restore() {
    for (const auto& ref : hidden_)
        if (engine::GameObject* g = ref.Get()) g->SetActive(true);
    hidden_.clear();
}
