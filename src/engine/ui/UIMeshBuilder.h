// UIMeshBuilder: what a Graphic uses to put its quads in the draw list. The
// list builder places it on each graphic in turn (world matrix, rectangle,
// clip); the graphic adds quads in its local rectangle coordinates and the
// builder turns them into screen pixels, batching quads that share a texture
// and clip into one command.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

struct UITexture {
    UITextureKind kind = UITextureKind::None;
    std::string_view asset;
    int page = -1;
};

class UIMeshBuilder {
public:
    explicit UIMeshBuilder(UIDrawList& list) : list_(list) {}

    void Begin(const Matrix4x4& world, const Rect& rect, bool clip, const Rect& clipRect);
    const Rect& rect() const { return rect_; }
    const Matrix4x4& world() const { return world_; }
    // Screen pixels per local unit along the local axes.
    Vector2 pixelScale() const { return scale_; }
    // Screen pixels per layout unit of the canvas being built.
    float canvasScale() const { return canvasScale_; }
    void SetCanvasScale(float s) { canvasScale_ = s; }
    // True when the local axes map onto the screen axes without rotation.
    bool axisAligned() const;
    Vector2 ToScreen(Vector2 p) const {
        return {origin_.x + axisX_.x * p.x + axisY_.x * p.y, origin_.y + axisX_.y * p.x + axisY_.y * p.y};
    }

    // An axis-aligned quad of the local rectangle; uv as in UIDrawList.h.
    void AddQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex);
    // The same quad masked to a rounded rectangle (radius in local units; a
    // radius of half the shorter side makes a pill, or a circle on a square).
    void AddRoundedQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex, float radius);
    // Part of a rounded shape: the quad covers `local`, the mask is the rounded
    // rectangle `shape` (a fill bar cut out of its track's outline).
    void AddRoundedQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex, float radius,
                        const Rect& shape);

    // Quads skipped because they fell outside the clip rectangle.
    size_t culled() const { return culled_; }

private:
    void Emit(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex, bool shaped, float radius,
              const Rect& shape);
    void Use(const UITexture& tex);

    UIDrawList& list_;
    Matrix4x4 world_;
    Rect rect_;
    Vector2 scale_{1, 1};
    Vector2 origin_, axisX_{1, 0}, axisY_{0, 1};
    float canvasScale_ = 1;
    bool clip_ = false;
    Rect clipRect_;
    size_t culled_ = 0;
};

}  // namespace engine
