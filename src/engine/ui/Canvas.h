// Canvas: the root of a screen-space UI tree. Its RectTransform is driven to
// cover the window: the layout is authored on a reference resolution (720×1280
// portrait) and scaled to the window, so under a canvas one world unit is one
// screen pixel and one layout unit is scaleFactor() pixels.
//
// Scale modes:
//   Expand (default)    the whole reference area always fits: scale is the
//                       smaller of width/refWidth and height/refHeight. A
//                       portrait phone gets its exact layout; a wide desktop
//                       window gets the layout at full height with room at the
//                       sides; a tall phone gets room above and below.
//   Shrink              the larger ratio: the reference area covers the window.
//   MatchWidthOrHeight  a blend in log space between matching the width (0)
//                       and the height (1), weighted by matchWidthOrHeight.
// Canvases draw and take the pointer in sortingOrder (higher on top); equal
// orders follow the hierarchy. A Canvas below another canvas adds nothing: it
// is part of the outer tree.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;
class Scene;

class Canvas : public Component {
    CUPDROP_COMPONENT(Canvas)
public:
    static void Reflect(TypeBuilder<Canvas>& t);

    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    enum class ScaleMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    Vector2 referenceResolution{720, 1280};
    ScaleMode scaleMode = ScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per layout unit for the current window size.
    float scaleFactor() const;
    static float ScaleFor(Vector2 reference, ScaleMode mode, float match, float width, float height);

    // Canvas layout units, origin at the canvas's bottom-left, and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    // Size of the canvas in layout units.
    Vector2 size() const;

    // Fits the root rectangle to the window (only when the window changed).
    void Refresh();

    bool isRootCanvas() const;
    RectTransform* rectTransform() const;

    // The outermost enabled canvas above (or on) an object, or null.
    static Canvas* RootOf(const GameObject* g);
    // Enabled root canvases of the scene's active objects, in drawing order.
    static std::vector<Canvas*> RootCanvases(const Scene& scene);

    void Awake() override;
    void OnEnable() override { Refresh(); }
};

}  // namespace engine
