// Font: one face of a TrueType / OpenType collection, with its rasterised
// glyphs in the shared glyph atlas. FontLibrary loads each font file once; a
// font that cannot be loaded is logged once and texts using it draw nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/GlyphAtlas.h"

namespace engine {

class Font {
public:
    // The distribution's CJK font; covers Chinese, Latin and the usual symbols.
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Null when the file is missing or not a font.
    static std::unique_ptr<Font> Load(const std::string& path, int face);
    ~Font();

    const std::string& path() const { return path_; }

    int GlyphIndex(uint32_t codepoint) const;
    bool HasGlyph(uint32_t codepoint) const { return GlyphIndex(codepoint) != 0; }
    // Per pixel of em size.
    float ScaleForEm(float pixels) const;
    // Font units.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }  // negative
    int lineGap() const { return lineGap_; }
    int Advance(int glyph) const;
    int Kern(int glyph1, int glyph2) const;

    // A glyph bitmap in the atlas, made on first use.
    struct Glyph {
        int page = -1;         // -1: nothing to draw (a space)
        int x0 = 0, y0 = 0;    // offset of the bitmap's top-left from the pen, pixels, y down
        int width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    // boldPixels > 0 thickens the strokes by that many pixels (faux bold).
    const Glyph& GetGlyph(int glyph, int pixelSize, int boldPixels, GlyphAtlas& atlas);

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    mutable std::unordered_map<uint32_t, int> glyphIndex_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

class FontLibrary {
public:
    // The font at path ("" for the default), or null (logged once).
    static Font* Get(const std::string& path = "", int face = 0);
    static GlyphAtlas& atlas();
};

}  // namespace engine
