/*
 * Draws a sprite or plain colour as a rectangle, rounded rectangle or circle, optionally only
 * partly filled. Populate and the circle hit test both take their area from DrawnRect, so the
 * clickable circle matches the full drawn one. Sprite data comes from spriteInfo, which keeps the
 * last library lookup until the path or the library's generation changes.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMeshBuilder.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Property<std::string>(
         "sprite", [](const Image& i) { return i.sprite(); },
         [](Image& i, const std::string& v) { i.SetSprite(v); })
        .Field("shape", &Image::shape_)
        .Field("cornerRadius", &Image::cornerRadius_)
        .Field("imageType", &Image::type_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, const float& v) { i.SetFillAmount(v); })
        .Field("preserveAspect", &Image::preserveAspect_);
}

void Image::SetSprite(std::string assetPath) {
    sprite_ = std::move(assetPath);
    resolvedGeneration_ = 0;
}

// The pointer belongs to SpriteLibrary, so it is looked up again whenever the generation moves on.
// Null means no sprite, and the image is then drawn untextured.
const Sprite* Image::spriteInfo() const {
    if (sprite_.empty()) return nullptr;
    if (resolvedGeneration_ != SpriteLibrary::generation() || resolvedPath_ != sprite_) {
        resolved_ = SpriteLibrary::Find(sprite_);
        resolvedPath_ = sprite_;
        resolvedGeneration_ = SpriteLibrary::generation();
    }
    return resolved_;
}

void Image::SetNativeSize() {
    const Sprite* s = spriteInfo();
    RectTransform* rt = rectTransform();
    if (!s || !rt || s->pixelSize.x <= 0 || s->pixelSize.y <= 0) return;
    // Both anchors are brought to one point first, so that the size delta is the whole size and
    // not an addition to a stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->pixelSize);
}

// Fits the aspect ratio inside r, which is relative to the pivot. For a circle in {-100, -50, 200,
// 100} the ratio 2 exceeds 1, so the width becomes 100; the pivot share is 0.5 and x moves to -50.
// Without an aspect, or with an empty rectangle, r comes back unchanged.
Rect Image::DrawnRect(const Rect& r) const {
    Rect out = r;
    const Sprite* s = spriteInfo();
    float aspect = 0;
    if (shape_ == Shape::Circle)
        aspect = 1;
    else if (preserveAspect_ && s && s->pixelSize.x > 0 && s->pixelSize.y > 0)
        aspect = s->pixelSize.x / s->pixelSize.y;
    if (aspect > 0 && r.width > 0 && r.height > 0) {
        // Shrink along one axis, keeping the pivot's share of the spare room.
        Vector2 pv{r.width > 0 ? -r.x / r.width : 0.5f, r.height > 0 ? -r.y / r.height : 0.5f};
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            out.x = r.x + (r.width - w) * pv.x;
            out.width = w;
        } else {
            float h = r.width / aspect;
            out.y = r.y + (r.height - h) * pv.y;
            out.height = h;
        }
    }
    return out;
}

void Image::Populate(UIMeshBuilder& mb) {
    const Sprite* s = spriteInfo();
    Rect full = DrawnRect(mb.rect());
    Rect uv = s ? s->uv : Rect{0, 0, 1, 1};
    Rect quad = full, quadUv = uv;
    if (type_ == ImageType::Filled) {
        float f = fillAmount_;
        if (f <= 0) return;
        bool fromEnd = fillOrigin_ == FillOrigin::End;
        if (fillMethod_ == FillMethod::Horizontal) {
            // Position and texture coordinates are cut by the same share, so the sprite is cropped
            // and not squeezed. At 0.25 of a width of 200 the quad is 50 wide; from the end it
            // starts 150 further right.
            quad.width = full.width * f;
            quadUv.width = uv.width * f;
            if (fromEnd) {
                quad.x = full.x + full.width - quad.width;
                quadUv.x = uv.x + uv.width - quadUv.width;
            }
        } else {
            // Texture rows run top down, layout y runs bottom up.
            quad.height = full.height * f;
            // Filling from the start keeps the bottom of the quad, which shows the last texture
            // rows, so the texture offset moves instead of the quad.
            quadUv.height = uv.height * f;
            if (fromEnd)
                quad.y = full.y + full.height - quad.height;
            else
                quadUv.y = uv.y + uv.height - quadUv.height;
        }
    }
    UITexture tex;
    if (s) {
        tex.kind = UITextureKind::Asset;
        tex.asset = s->texture;
    }
    Color c = drawColor();
    switch (shape_) {
        case Shape::Rectangle: mb.AddQuad(quad, quadUv, c, tex); break;
        // Rounded shapes get the uncut rectangle along with the cut quad, and a circle's radius
        // comes from the full width, whatever the fill.
        case Shape::RoundedRectangle: mb.AddRoundedQuad(quad, quadUv, c, tex, cornerRadius_, full); break;
        case Shape::Circle: mb.AddRoundedQuad(quad, quadUv, c, tex, full.width * 0.5f, full); break;
    }
}

// The fill amount is ignored, so the unfilled part of a circle still takes hits. With radius 50
// around the origin, the point (60, 0) misses, as 3600 is more than 2500; a point exactly on the
// edge counts.
bool Image::IsRaycastLocationValid(Vector2 local) const {
    if (shape_ != Shape::Circle) return true;
    RectTransform* rt = rectTransform();
    if (!rt) return true;
    Rect d = DrawnRect(rt->rect());
    float r = d.width * 0.5f;
    float dx = local.x - (d.x + r), dy = local.y - (d.y + d.height * 0.5f);
    return dx * dx + dy * dy <= r * r;
}

}  // namespace engine
