// Image: a sprite, or a plain colour when it has none, drawn as a rectangle,
// a rounded rectangle or a circle (so panels, pills and coins need no art).
// A filled image shows only fillAmount of itself, cut from one side, which is
// how bars fill. A sprite that cannot be found is logged once and the image
// draws its shape in plain colour.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
    CUPDROP_COMPONENT(Image)
public:
    static void Reflect(TypeBuilder<Image>& t);

    enum class Shape { Rectangle = 0, RoundedRectangle = 1, Circle = 2 };
    enum class ImageType { Simple = 0, Filled = 1 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };
    // Horizontal: 0 fills from the left, 1 from the right.
    // Vertical: 0 fills from the bottom, 1 from the top.
    enum class FillOrigin { Start = 0, End = 1 };

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string assetPath);
    // The sprite as found (null with no sprite or a missing one).
    const Sprite* spriteInfo() const;

    Shape shape() const { return shape_; }
    void SetShape(Shape s) { shape_ = s; }
    // Layout units; clamped to half the shorter side when drawn.
    float cornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float r) { cornerRadius_ = r; }

    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = Clamp01(f); }

    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }

    // Sizes the rectangle to the sprite's pixel size (anchors collapse onto
    // anchorMin). Nothing happens without a sprite of known size.
    void SetNativeSize();

    // The rectangle the picture covers inside a layout rectangle (aspect and
    // shape applied, fill not).
    Rect DrawnRect(const Rect& layout) const;

    void Populate(UIMeshBuilder& mb) override;
    bool IsRaycastLocationValid(Vector2 local) const override;

private:
    std::string sprite_;
    Shape shape_ = Shape::Rectangle;
    float cornerRadius_ = 32.0f;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    FillOrigin fillOrigin_ = FillOrigin::Start;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;

    mutable const Sprite* resolved_ = nullptr;
    mutable std::string resolvedPath_;
    mutable uint64_t resolvedGeneration_ = 0;
};

}  // namespace engine
