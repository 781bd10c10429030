#include "level/CameraFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Screen overlaps this small (pixels) are touching, not covering.
constexpr float kTouch = 0.5f;
// Camera positions this much nearer (world units, about 1% of the level's
// distance) are no real gain.
constexpr float kTie = 0.1f;

std::array<engine::Vector3, 8> Corners(const engine::Bounds& b) {
    std::array<engine::Vector3, 8> c;
    for (int i = 0; i < 8; ++i)
        c[static_cast<size_t>(i)] = {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                     (i & 4) ? b.max.z : b.min.z};
    return c;
}

// One piece along one screen axis, in the camera's rotated frame: the camera's
// sideways position k at distance kz must satisfy lower + r*s*kz <= k <= upper + l*s*kz.
struct Span {
    double l, r;          // the region's edges in clip units (-1..1)
    double upper, lower;  // intercepts of the tightest bounds over the piece's corners
};

struct Frame {
    std::vector<std::array<engine::Vector3, 8>> points;  // corners, rotated into the camera's frame
    double minDepth = kInf;
};

Frame Rotate(const CameraFit::View& view, const std::vector<CameraFit::Piece>& pieces) {
    Frame f;
    engine::Quaternion inv = view.rotation.Inverse();
    for (const CameraFit::Piece& p : pieces) {
        auto c = Corners(p.box);
        for (auto& v : c) {
            v = inv * v;
            f.minDepth = std::min(f.minDepth, static_cast<double>(v.z));
        }
        f.points.push_back(c);
    }
    return f;
}

std::vector<Span> Spans(const Frame& f, const std::vector<CameraFit::Piece>& pieces, int axis, double s, double size) {
    std::vector<Span> spans;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const engine::Rect& g = pieces[i].region;
        double from = axis == 0 ? g.x : g.y, extent = axis == 0 ? g.width : g.height;
        Span sp{2 * from / size - 1, 2 * (from + extent) / size - 1, kInf, -kInf};
        for (const engine::Vector3& v : f.points[i]) {
            double x = axis == 0 ? v.x : v.y;
            sp.upper = std::min(sp.upper, x - sp.l * s * v.z);
            sp.lower = std::max(sp.lower, x - sp.r * s * v.z);
        }
        spans.push_back(sp);
    }
    return spans;
}

// Narrows [lo, hi], the camera depths at which every pair of bounds along
// this axis can hold at once.
bool LimitDepth(const std::vector<Span>& spans, double s, double& lo, double& hi) {
    for (const Span& g : spans)
        for (const Span& h : spans) {
            double rate = (h.r - g.l) * s, room = g.upper - h.lower;
            if (rate > 1e-12) {
                hi = std::min(hi, room / rate);
            } else if (rate < -1e-12) {
                lo = std::max(lo, room / rate);
            } else if (room < 0) {
                return false;
            }
        }
    return true;
}

double Middle(const std::vector<Span>& spans, double s, double kz) {
    double lo = -kInf, hi = kInf;
    for (const Span& sp : spans) {
        lo = std::max(lo, sp.lower + sp.r * s * kz);
        hi = std::min(hi, sp.upper + sp.l * s * kz);
    }
    return (lo + hi) * 0.5;
}

}  // namespace

std::optional<engine::Vector3> CameraFit::Solve(const View& view, const std::vector<Piece>& pieces) {
    if (pieces.empty() || view.width <= 0 || view.height <= 0) return std::nullopt;
    double t = std::tan(static_cast<double>(view.fieldOfView) * engine::kDeg2Rad * 0.5);
    if (!(t > 0)) return std::nullopt;
    double sx = t * view.width / view.height, sy = t;
    Frame f = Rotate(view, pieces);
    std::vector<Span> xs = Spans(f, pieces, 0, sx, view.width);
    std::vector<Span> ys = Spans(f, pieces, 1, sy, view.height);
    // Every corner stays beyond the near plane.
    double lo = -kInf, hi = f.minDepth - std::max(static_cast<double>(view.nearClip), 0.0) * 1.01 - 1e-4;
    if (!LimitDepth(xs, sx, lo, hi) || !LimitDepth(ys, sy, lo, hi)) return std::nullopt;
    if (!(lo <= hi + 1e-9) || !std::isfinite(hi)) return std::nullopt;
    double kz = hi;
    engine::Vector3 k{static_cast<float>(Middle(xs, sx, kz)), static_cast<float>(Middle(ys, sy, kz)),
                      static_cast<float>(kz)};
    return view.rotation * k;
}

engine::Rect CameraFit::Project(const View& view, const engine::Vector3& position, const engine::Bounds& box) {
    engine::Quaternion inv = view.rotation.Inverse();
    float t = std::tan(view.fieldOfView * engine::kDeg2Rad * 0.5f), a = view.width / view.height;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const engine::Vector3& c : Corners(box)) {
        engine::Vector3 v = inv * (c - position);
        float z = std::max(v.z, 1e-6f);
        float sx = (v.x / (z * t * a) * 0.5f + 0.5f) * view.width, sy = (v.y / (z * t) * 0.5f + 0.5f) * view.height;
        x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

engine::Vector2 CameraFit::Overlap(const engine::Rect& a, const engine::Rect& b) {
    return {std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x),
            std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y)};
}

std::optional<engine::Vector3> CameraFit::Fit(const View& view, const std::vector<engine::Bounds>& boxes,
                                              const engine::Rect& region, const std::vector<engine::Rect>& obstacles) {
    std::vector<Piece> pieces;
    for (const engine::Bounds& b : boxes) pieces.push_back({b, region});
    std::optional<engine::Vector3> best = Solve(view, pieces);
    if (!best) return std::nullopt;
    engine::Vector3 forward = view.rotation * engine::Vector3{0, 0, 1};
    // Each round fences one piece off one obstacle, and a fence is never
    // taken down, so the rounds are bounded.
    for (size_t round = 0; round < pieces.size() * obstacles.size(); ++round) {
        bool fenced = false;
        for (size_t i = 0; i < pieces.size() && !fenced; ++i)
            for (const engine::Rect& o : obstacles) {
                engine::Rect on = Project(view, *best, pieces[i].box);
                engine::Vector2 cover = Overlap(on, o);
                if (cover.x <= kTouch || cover.y <= kTouch) continue;
                const engine::Rect g = pieces[i].region;
                float top = g.y + g.height, right = g.x + g.width;
                float below = std::min(top, o.y), above = std::max(g.y, o.y + o.height);
                float rightOf = std::max(g.x, o.x + o.width), leftOf = std::min(right, o.x);
                // Pieces go towards the middle of the region, never into the
                // strip between a piece of UI and the edge it sits at: one
                // piece tucked under a bottom bar would make every other
                // piece there follow it.
                float midX = region.x + region.width * 0.5f, midY = region.y + region.height * 0.5f;
                float oX = o.x + o.width * 0.5f, oY = o.y + o.height * 0.5f;
                struct Side {
                    bool open;
                    engine::Rect room;
                    float need, have;  // the piece's size and the room's, across the fence
                };
                const Side sides[4] = {
                    {oY > midY, {g.x, g.y, g.width, below - g.y}, on.height, below - g.y},
                    {oY < midY, {g.x, above, g.width, top - above}, on.height, top - above},
                    {oX < midX, {rightOf, g.y, right - rightOf, g.height}, on.width, right - rightOf},
                    {oX > midX, {g.x, g.y, leftOf - g.x, g.height}, on.width, leftOf - g.x},
                };
                // The side that leaves the level largest on screen (the
                // camera nearest) wins.
                std::optional<engine::Vector3> pick;
                engine::Rect room{};
                for (const Side& side : sides) {
                    // A room far too small for the piece would shrink the whole level.
                    if (!side.open || side.have <= 0 || side.have < side.need * 0.5f) continue;
                    pieces[i].region = side.room;
                    std::optional<engine::Vector3> at = Solve(view, pieces);
                    // Near ties go to the side met first: moving a piece down
                    // beats moving the level sideways off the centre.
                    float gain = pick ? engine::Vector3::Dot(*at - *pick, forward) : 0;
                    if (at && (!pick || gain > kTie)) pick = at, room = side.room;
                }
                pieces[i].region = g;
                if (!pick) continue;
                pieces[i].region = room;
                best = pick;
                fenced = true;
                break;
            }
        if (!fenced) break;
    }
    return best;
}
