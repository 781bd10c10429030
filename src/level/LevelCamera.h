// LevelCamera: fits the main camera to the level on screen. At every level
// start the level sequence hands it the new level; it measures the visible
// pieces (a container the player turns counts as the whole circle it can
// sweep, so no turn takes it out of view) and moves the camera, keeping its
// authored rotation and field of view, until they fill the play column with
// a margin: by width on tall screens, by height on wide ones, inside the
// safe area and off the corner buttons. A wider screen than a tablet shows
// the column centred. When the screen size, the safe area or the buttons'
// layout changes, the same pieces are fitted again.
//
// Lives on the main camera; the camera renders the whole screen as before,
// so pointer positions convert to viewport coordinates as they always did.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

class LevelCamera : public engine::Component {
    CUPDROP_COMPONENT(LevelCamera)
public:
    static void Reflect(engine::TypeBuilder<LevelCamera>& t);

    // Room around the pieces, as a fraction of the play column's shorter side.
    float margin = 0.04f;
    // The widest play column, width over height.
    float maxAspect = 0.75f;
    // The top-left buttons: the pieces stay off the rectangle around them all,
    // counted whether shown or not, so that a button shown later finds its
    // corner already clear.
    std::vector<engine::Ref<engine::RectTransform>> cornerButtons;
    // Other UI the pieces stay off, each on its own and only while shown.
    std::vector<engine::Ref<engine::RectTransform>> keepClear;
    // Height of the strip along the bottom edge that the ad banner covers,
    // in reference canvas units; kept clear while the build includes ads
    // (the banner comes and goes on its cycle, the camera stays put).
    float bannerReserve = 220;

    // The component on the main camera's object, or null.
    static LevelCamera* Main();

    // Measures `level` and fits the camera to it; no level puts the camera
    // back where the scene placed it.
    void FitLevel(const engine::GameObject* level);

    // World boxes of what a player sees of the level and where it can move.
    static std::vector<engine::Bounds> PlayArea(const engine::GameObject& level);
    // Screen pixels the pieces must stay inside: the play column within the
    // safe area, less the margin.
    engine::Rect PlayRegion() const;
    // Screen pixels of the corner buttons together; empty (zero size) when none.
    engine::Rect CornerRect() const;
    // Screen pixels of every rectangle the pieces stay off, without the margin.
    std::vector<engine::Rect> Obstacles() const;
    // The boxes of the last fit.
    const std::vector<engine::Bounds>& playArea() const { return pieces_; }

    void Awake() override;
    void LateUpdate() override;

private:
    void Refit();
    // The margin in pixels for the present screen.
    float MarginPixels() const;

    engine::Vector3 authored_{};
    std::vector<engine::Bounds> pieces_;
    // What the last fit was made for.
    int width_ = 0, height_ = 0;
    engine::Rect safe_;
    std::vector<engine::Rect> obstacles_;
};
