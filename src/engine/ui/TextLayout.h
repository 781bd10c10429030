// TextLayout: places the glyphs of a text in a rectangle: line breaks at "\n",
// word wrapping (Latin breaks at spaces, Chinese between any two characters,
// never before closing punctuation), line spacing, nine-way alignment. Work is
// done in whole screen pixels so glyphs land on texel boundaries; the result is
// in layout units (pixels / scale).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Screen.h"

namespace engine {

class Font;
class GlyphAtlas;

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct TextLayoutParams {
    float fontSize = 36;     // em size, layout units
    float scale = 1;         // screen pixels per layout unit
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;        // wrap at the rectangle's width
    bool truncate = false;   // drop lines that do not fit the rectangle's height
    float lineSpacing = 1;   // multiple of the font's line height
};

struct GlyphQuad {
    Rect local;   // layout units, in the rectangle's space
    Rect uv;      // in the atlas page
    int page = 0;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;
    // Size the text would take unwrapped (width) and as laid out (height).
    float preferredWidth = 0;
    float preferredHeight = 0;
    int pixelSize = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

// Lays out `text` in `rect`, rasterising the glyphs it needs into `atlas`.
void LayoutText(std::string_view text, Font& font, GlyphAtlas& atlas, const Rect& rect, const TextLayoutParams& p,
                TextLayoutResult& out);

}  // namespace engine
