// CameraFit: where a perspective camera of fixed rotation and field of view
// must stand so that world boxes land inside given screen rectangles, as
// close as it can get (the pieces as large as they can be).
//
// In the camera's rotated frame a point's screen x is linear in the camera's
// sideways position once its distance is fixed, so "this box lies between
// these two screen edges" is a pair of linear bounds; the nearest distance
// at which every pair can hold has a closed form, and the sideways position
// is then the middle of what is left (the pieces centred in their room).
//
// Fit() adds obstacles (screen rectangles no piece may cover, such as the
// corner buttons): a piece that lands on one is given the side of it that it
// overlaps least and the fit is solved again, until no piece covers any.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/core/Screen.h"

class CameraFit {
public:
    struct View {
        engine::Quaternion rotation;
        float fieldOfView = 60;  // vertical, degrees
        float nearClip = 0.3f;
        float width = 0, height = 0;  // screen pixels
    };
    struct Piece {
        engine::Bounds box;   // world space
        engine::Rect region;  // screen pixels (origin bottom-left) it must stay inside
    };

    // The camera position, or none when no distance fits every piece.
    static std::optional<engine::Vector3> Solve(const View& view, const std::vector<Piece>& pieces);

    // Every box inside `region` and off every obstacle; none when even the
    // plain fit into `region` is impossible.
    static std::optional<engine::Vector3> Fit(const View& view, const std::vector<engine::Bounds>& boxes,
                                              const engine::Rect& region, const std::vector<engine::Rect>& obstacles);

    // The screen rectangle covered by a box seen from `position`.
    static engine::Rect Project(const View& view, const engine::Vector3& position, const engine::Bounds& box);

    // The overlap of two rectangles along each axis (negative: apart).
    static engine::Vector2 Overlap(const engine::Rect& a, const engine::Rect& b);
};
