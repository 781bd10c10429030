/*
 * Measures a level as world boxes and moves the camera so that they land inside a pixel region and
 * off the rectangles that UI covers. FitLevel stores the boxes; Refit notes the screen size, safe
 * area and obstacles, then solves for a position. LateUpdate compares the present values with
 * those notes and refits only on a difference. A refit reuses the stored boxes, so pieces that
 * moved since FitLevel still count at their old place. Awake has to record the authored position
 * before the first fit, since it is the fallback.
 */
#include "level/LevelCamera.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "level/BucketsManager.h"
#include "level/CameraFit.h"
#include "sdk/GameADManager.h"

namespace {

bool Turned(const engine::GameObject& g) { return g.GetComponent<BucketsManager>() || g.CompareTag("Player"); }

// The outermost object below (or at) `level` that the player turns and that
// holds `g`, or null.
const engine::GameObject* TurnedHolder(const engine::GameObject* g, const engine::GameObject& level) {
    const engine::GameObject* found = nullptr;
    // Climbs on after a match, so with nested holders the outermost wins. The walk ends on
    // reaching `level`, which is not tested itself.
    for (; g && g != &level; g = g->parent())
        if (Turned(*g)) found = g;
    return found;
}

// Everything a turn about the holder's own z axis can carry the boxes through.
struct Sweep {
    // Both must be set before the first Add, and axis must have unit length: the heights and radii
    // are measured against them.
    engine::Vector3 pivot, axis;
    float radius = 0, low = 0, high = 0;
    bool any = false;

    void Add(const engine::Bounds& b) {
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the corner: i = 5 takes max x, min y, max z.
            engine::Vector3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
            engine::Vector3 d = c - pivot;
            float h = engine::Vector3::Dot(d, axis);
            // Taking away the part along the axis leaves the distance from it. With axis (0,0,1)
            // and d = (3,4,2), h is 2 and r is 5.
            float r = (d - axis * h).Length();
            // The first corner seeds the range; starting from the zero defaults would stretch
            // heights 2 to 3 into 0 to 3.
            if (!any) low = high = h;
            radius = std::max(radius, r), low = std::min(low, h), high = std::max(high, h);
            any = true;
        }
    }
    engine::Bounds Box() const {
        engine::Vector3 a = pivot + axis * low, b = pivot + axis * high;
        // A disc of radius r with unit normal n reaches r * sqrt(1 - n.x²) along x, and likewise
        // for y and z. For axis (0,0,1) and radius 5 that is 5, 5, 0. The max keeps rounding from
        // giving the root a negative number.
        engine::Vector3 e{radius * std::sqrt(std::max(0.0f, 1 - axis.x * axis.x)),
                          radius * std::sqrt(std::max(0.0f, 1 - axis.y * axis.y)),
                          radius * std::sqrt(std::max(0.0f, 1 - axis.z * axis.z))};
        engine::Bounds out;
        out.min = {std::min(a.x, b.x) - e.x, std::min(a.y, b.y) - e.y, std::min(a.z, b.z) - e.z};
        out.max = {std::max(a.x, b.x) + e.x, std::max(a.y, b.y) + e.y, std::max(a.z, b.z) + e.z};
        return out;
    }
};

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
    // An empty rectangle adds nothing; merging it would drag the result to its corner, the origin
    // for a default one.
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Where a UI rectangle lies on the screen now, in pixels.
engine::Rect ScreenRect(engine::RectTransform& rt) {
    // Refreshed before the corners are read, which are then used as pixels without conversion.
    if (engine::Canvas* canvas = engine::Canvas::RootOf(rt.gameObject())) canvas->Refresh();
    engine::Vector3 c[4];
    rt.GetWorldCorners(c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void LevelCamera::Reflect(engine::TypeBuilder<LevelCamera>& t) {
    t.Field("margin", &LevelCamera::margin)
        .Field("maxAspect", &LevelCamera::maxAspect)
        .Field("cornerButtons", &LevelCamera::cornerButtons)
        .Field("keepClear", &LevelCamera::keepClear)
        .Field("bannerReserve", &LevelCamera::bannerReserve);
}

LevelCamera* LevelCamera::Main() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->gameObject()->GetComponent<LevelCamera>() : nullptr;
}

void LevelCamera::Awake() { authored_ = transform()->position(); }

std::vector<engine::Bounds> LevelCamera::PlayArea(const engine::GameObject& level) {
    std::vector<engine::Bounds> boxes;
    std::map<const engine::GameObject*, Sweep> sweeps;
    std::vector<const engine::GameObject*> order;  // holders as met, so the result does not hang on addresses
    for (engine::MeshRenderer* r : level.GetComponentsInChildren<engine::MeshRenderer>()) {
        engine::Bounds b;
        // Disabled renderers and those without bounds take no part in the fit.
        if (!r->enabled() || !r->worldBounds(b)) continue;
        const engine::GameObject* holder = TurnedHolder(r->gameObject(), level);
        if (!holder) {
            boxes.push_back(b);
            continue;
        }
        // One sweep per holder, shared by the renderers under it; pivot and axis are set only when
        // it is created, ahead of its first Add.
        auto [it, fresh] = sweeps.try_emplace(holder);
        if (fresh) {
            it->second.pivot = holder->transform()->position();
            it->second.axis = (holder->transform()->rotation() * engine::Vector3{0, 0, 1}).Normalized();
            order.push_back(holder);
        }
        it->second.Add(b);
    }
    for (const engine::GameObject* h : order) boxes.push_back(sweeps[h].Box());
    return boxes;
}

float LevelCamera::MarginPixels() const {
    engine::Rect safe = engine::Screen::safeArea();
    float w = std::min(safe.width, static_cast<float>(engine::Screen::width()));
    float h = std::min(safe.height, static_cast<float>(engine::Screen::height()));
    // On a 1080x1920 screen, all safe, with the default settings: min(1080, 1440) * 0.04 = 43.2
    // pixels.
    return std::max(margin, 0.0f) * std::max(std::min(w, h * std::max(maxAspect, 0.01f)), 0.0f);
}

engine::Rect LevelCamera::PlayRegion() const {
    float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    engine::Rect safe = engine::Screen::safeArea();
    // Only the part of the safe area that is on the screen.
    float x0 = std::clamp(safe.x, 0.0f, w), y0 = std::clamp(safe.y, 0.0f, h);
    // Clamping from x0 and y0 upward keeps the size from going negative.
    float x1 = std::clamp(safe.x + safe.width, x0, w), y1 = std::clamp(safe.y + safe.height, y0, h);
    // On a fully safe 1920x1080 screen at 0.75 the column is 810 wide and starts at x = 555; the
    // 32.4 pixel margin then leaves 745.2 by 1015.2.
    float column = std::min(x1 - x0, (y1 - y0) * std::max(maxAspect, 0.01f));
    float left = x0 + (x1 - x0 - column) * 0.5f;
    float m = MarginPixels();
    return {left + m, y0 + m, std::max(column - 2 * m, 0.0f), std::max(y1 - y0 - 2 * m, 0.0f)};
}

engine::Rect LevelCamera::CornerRect() const {
    engine::Rect all{};
    for (const auto& ref : cornerButtons)
        if (engine::RectTransform* rt = ref.Get()) all = Union(all, ScreenRect(*rt));
    return all;
}

std::vector<engine::Rect> LevelCamera::Obstacles() const {
    // The order is fixed (corner, keepClear, banner) because LateUpdate compares whole lists; a
    // keepClear element shown or hidden changes the list and so brings a refit.
    std::vector<engine::Rect> out;
    engine::Rect corner = CornerRect();
    if (corner.width > 0 && corner.height > 0) out.push_back(corner);
    for (const auto& ref : keepClear) {
        engine::RectTransform* rt = ref.Get();
        if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
        engine::Rect r = ScreenRect(*rt);
        if (r.width > 0 && r.height > 0) out.push_back(r);
    }
    GameADManager* ads = GameADManager::instance();
    if (bannerReserve > 0 && ads && ads->IncludeAD()) {
        // Turns reference units into pixels, using the first corner button that has a root canvas:
        // at scale 2, 220 becomes 440. With no such button the reserve counts as plain pixels.
        float scale = 1;
        for (const auto& ref : cornerButtons)
            if (engine::RectTransform* rt = ref.Get())
                if (engine::Canvas* canvas = engine::Canvas::RootOf(rt->gameObject())) {
                    scale = canvas->scaleFactor();
                    break;
                }
        out.push_back({0, 0, static_cast<float>(engine::Screen::width()), bannerReserve * scale});
    }
    return out;
}

void LevelCamera::FitLevel(const engine::GameObject* level) {
    pieces_ = level ? PlayArea(*level) : std::vector<engine::Bounds>{};
    Refit();
}

void LevelCamera::Refit() {
    // Noted ahead of the early returns, so that a case with no fit to make is not retried every
    // frame.
    width_ = engine::Screen::width();
    height_ = engine::Screen::height();
    safe_ = engine::Screen::safeArea();
    obstacles_ = Obstacles();
    engine::Camera* cam = gameObject()->GetComponent<engine::Camera>();
    // The fit works from a field of view, so an orthographic camera stays where it is.
    if (!cam || cam->orthographic) return;
    if (pieces_.empty()) {
        transform()->SetPosition(authored_);
        return;
    }
    CameraFit::View view{transform()->rotation(), cam->fieldOfView, cam->nearClipPlane, static_cast<float>(width_),
                         static_cast<float>(height_)};
    float m = MarginPixels();
    std::vector<engine::Rect> obstacles;
    // Grown by the margin on each side: with m = 40, {0, 0, 200, 100} becomes {-40, -40, 280,
    // 180}. The stored obstacles_ stay ungrown, to match what Obstacles() returns in LateUpdate.
    for (const engine::Rect& o : obstacles_) obstacles.push_back({o.x - m, o.y - m, o.width + 2 * m, o.height + 2 * m});
    engine::Rect region = PlayRegion();
    std::optional<engine::Vector3> at = CameraFit::Fit(view, pieces_, region, obstacles);
    // A screen too small for any fit keeps the scene's own view.
    transform()->SetPosition(at ? *at : authored_);
}

void LevelCamera::LateUpdate() {
    if (engine::Screen::width() == width_ && engine::Screen::height() == height_ &&
        engine::Screen::safeArea() == safe_ && Obstacles() == obstacles_)
        return;
    Refit();
}
