// UIDrawList: what the UI hands the renderer each frame. Everything is in
// screen pixels (origin bottom-left, like the pointer), already in drawing
// order: canvases by sorting order, then each canvas in hierarchy order.
//
// Texture coordinates: (0, 0) is the first stored row (the top of the image as
// it is read from its file, or row 0 of a glyph page), (1, 1) the far corner.
//
// Shapes: a vertex whose shape.w is kShapeRoundedRect is coverage-masked by the
// signed distance to a rounded rectangle centred on the shape's origin:
// `local` is the vertex position relative to that centre along the shape's own
// axes, in pixels; shape.x / shape.y its half extents and shape.z its corner
// radius, also in pixels. A circle is a square rounded rectangle whose radius
// is its half extent. The mask multiplies the texture and vertex colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

class GlyphAtlas;

enum class UITextureKind : uint8_t {
    None,       // vertex colour only (used when no glyph atlas is at hand)
    Asset,      // a texture loaded from `assetPath` ("sprite/coin")
    GlyphPage,  // page `glyphPage` of the glyph atlas: one coverage byte per pixel
};

constexpr float kShapeNone = 0.0f;
constexpr float kShapeRoundedRect = 1.0f;

struct UIVertex {
    Vector2 position;  // screen pixels
    Vector2 uv;
    Color color;       // straight alpha
    Vector2 local;     // see the shape note above
    Vector4 shape;     // half width, half height, corner radius (pixels), kind
};

struct UIDrawCommand {
    UITextureKind texture = UITextureKind::None;
    std::string assetPath;
    int glyphPage = -1;
    // Scissor in screen pixels; only when `clip` is set.
    bool clip = false;
    Rect clipRect;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;        // triangles, into `vertices`
    std::vector<UIDrawCommand> commands;  // draw in this order
    // The glyph pages `GlyphPage` commands refer to; upload the dirty ones
    // before drawing (see GlyphAtlas).
    GlyphAtlas* glyphs = nullptr;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
