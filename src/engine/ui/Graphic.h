// Graphic: the base of everything the UI draws. It has a colour (alpha
// included) and takes part in the pointer raycast when raycastTarget is set.
//
// Two run-time modulators sit on top of the colour and are never saved: the
// tint of a control's state (set by Selectable) and the fade alpha that a
// Toggle uses to show its check mark. What is drawn is colour × tint × fade.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

class Canvas;
class RectTransform;
class UIMeshBuilder;

class Graphic : public Component {
    CUPDROP_COMPONENT(Graphic)
public:
    static void Reflect(TypeBuilder<Graphic>& t);

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    float fadeAlpha() const { return fadeAlpha_; }
    void SetFadeAlpha(float a) { fadeAlpha_ = a; }
    Color drawColor() const {
        return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * fadeAlpha_};
    }

    RectTransform* rectTransform() const;
    // The root canvas this graphic draws on, or null outside any canvas.
    Canvas* canvas() const;

    // Adds this graphic's quads; the builder has been placed on its rectangle.
    virtual void Populate(UIMeshBuilder& mb) = 0;
    // A finer hit test than the rectangle (local point), for shaped graphics.
    virtual bool IsRaycastLocationValid(Vector2 local) const {
        (void)local;
        return true;
    }

protected:
    Color color_ = Color::White();
    bool raycastTarget_ = true;

private:
    Color tint_ = Color::White();
    float fadeAlpha_ = 1.0f;
};

}  // namespace engine
