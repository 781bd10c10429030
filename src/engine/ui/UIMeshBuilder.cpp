/*
 * Turns a graphic's local quads into screen-space vertices, indices and draw commands. Begin
 * stores the placement and clip that later quads use, so it must come before them. The Add methods
 * all end in Emit, which drops empty, transparent and clipped-out quads, picks the texture, has
 * Use continue or open a command, and then appends four vertices and six indices.
 */
#include "engine/ui/UIMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/GlyphAtlas.h"

namespace engine {

void UIMeshBuilder::Begin(const Matrix4x4& world, const Rect& rect, bool clip, const Rect& clipRect) {
    world_ = world;
    rect_ = rect;
    clip_ = clip;
    clipRect_ = clipRect;
    // The UI lies in the z = 0 plane of each rectangle, so a point maps by the
    // matrix's origin and its x and y columns alone.
    Vector3 o = world.MultiplyPoint({0, 0, 0});
    Vector3 ax = world.MultiplyVector({1, 0, 0}), ay = world.MultiplyVector({0, 1, 0});
    origin_ = {o.x, o.y};
    axisX_ = {ax.x, ax.y};
    axisY_ = {ay.x, ay.y};
    // The length of each mapped axis, so rotation does not affect it: an x axis mapped to (0, 2)
    // gives 2 pixels per unit.
    scale_ = {std::sqrt(ax.x * ax.x + ax.y * ax.y), std::sqrt(ay.x * ay.x + ay.y * ay.y)};
}

// The off-axis part may be up to about a ten-thousandth of the main one, which absorbs rounding;
// mirrored or collapsed axes give false.
bool UIMeshBuilder::axisAligned() const {
    const Vector2 ax = axisX_, ay = axisY_;
    return std::fabs(ax.y) < 1e-4f * (std::fabs(ax.x) + 1e-6f) && std::fabs(ay.x) < 1e-4f * (std::fabs(ay.y) + 1e-6f) &&
           ax.x > 0 && ay.y > 0;
}

void UIMeshBuilder::AddQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex) {
    Emit(local, uv, color, tex, false, 0, local);
}

void UIMeshBuilder::AddRoundedQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex,
                                   float radius) {
    Emit(local, uv, color, tex, true, radius, local);
}

void UIMeshBuilder::AddRoundedQuad(const Rect& local, const Rect& uv, const Color& color, const UITexture& tex,
                                   float radius, const Rect& shape) {
    Emit(local, uv, color, tex, true, radius, shape);
}

// Compares with the last command only, because reaching further back would change the drawing
// order: textures A, B, A make three commands. The clip rectangle matters only when clipping is
// on.
void UIMeshBuilder::Use(const UITexture& tex) {
    auto& cmds = list_.commands;
    if (!cmds.empty()) {
        UIDrawCommand& last = cmds.back();
        bool same = last.texture == tex.kind && last.clip == clip_ &&
                    (!clip_ || last.clipRect == clipRect_) &&
                    (tex.kind != UITextureKind::Asset || last.assetPath == tex.asset) &&
                    (tex.kind != UITextureKind::GlyphPage || last.glyphPage == tex.page);
        if (same) return;
    }
    UIDrawCommand c;
    c.texture = tex.kind;
    if (tex.kind == UITextureKind::Asset) c.assetPath = std::string(tex.asset);
    if (tex.kind == UITextureKind::GlyphPage) c.glyphPage = tex.page;
    c.clip = clip_;
    c.clipRect = clipRect_;
    c.firstIndex = static_cast<uint32_t>(list_.indices.size());
    cmds.push_back(std::move(c));
}

void UIMeshBuilder::Emit(const Rect& r, const Rect& uv, const Color& color, const UITexture& tex, bool shaped,
                         float radius, const Rect& sr) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    // Corners go bottom-left, top-left, top-right, bottom-right. The texture's first row is its
    // top, so the upper corners take uv.y and the lower ones uv.y + uv.height.
    const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    const Vector2 uvs[4] = {{uv.x, uv.y + uv.height}, {uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}};
    Vector2 screen[4];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        screen[i] = ToScreen(corners[i]);
        minX = std::min(minX, screen[i].x);
        maxX = std::max(maxX, screen[i].x);
        minY = std::min(minY, screen[i].y);
        maxY = std::max(maxY, screen[i].y);
    }
    // Tested on the screen bounds, so a rotated quad may be kept though it misses the clip; one
    // that only touches an edge is dropped.
    if (clip_ && (maxX <= clipRect_.x || minX >= clipRect_.x + clipRect_.width || maxY <= clipRect_.y ||
                  minY >= clipRect_.y + clipRect_.height)) {
        ++culled_;
        return;
    }
    // Untextured quads sample a white block of a glyph page (the one the
    // batch before uses, when it is one), so shapes and text share batches.
    UITexture used = tex;
    bool white = tex.kind == UITextureKind::None && list_.glyphs;
    Vector2 whiteUv;
    if (white) {
        size_t page = list_.glyphs->EnsurePage();
        if (!list_.commands.empty() && list_.commands.back().texture == UITextureKind::GlyphPage)
            page = static_cast<size_t>(list_.commands.back().glyphPage);
        used = {UITextureKind::GlyphPage, {}, static_cast<int>(page)};
        whiteUv = list_.glyphs->WhiteUV(page);
    }
    Use(used);
    Vector2 centre{sr.x + sr.width * 0.5f, sr.y + sr.height * 0.5f};
    Vector4 shape{};
    if (shaped) {
        float hw = sr.width * 0.5f * scale_.x, hh = sr.height * 0.5f * scale_.y;
        // Limited to the shorter half extent: a 100 by 40 shape at scale 2 has half extents 100
        // and 40, so a radius of 30 becomes 60 and is cut to 40.
        float rad = std::clamp(radius * std::min(scale_.x, scale_.y), 0.0f, std::min(hw, hh));
        shape = {hw, hh, rad, kShapeRoundedRect};
    }
    auto base = static_cast<uint32_t>(list_.vertices.size());
    for (int i = 0; i < 4; ++i) {
        UIVertex v;
        v.position = screen[i];
        v.uv = white ? whiteUv : uvs[i];
        v.color = color;
        // Measured from the shape's centre, not the quad's, so a partial quad keeps the mask of
        // the whole outline.
        v.local = {(corners[i].x - centre.x) * scale_.x, (corners[i].y - centre.y) * scale_.y};
        v.shape = shape;
        list_.vertices.push_back(v);
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + k);
    list_.commands.back().indexCount += 6;
}

}  // namespace engine
