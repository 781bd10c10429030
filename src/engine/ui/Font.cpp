/*
 * Reads font files through stb_truetype and turns glyphs into coverage bitmaps in an atlas.
 * FontLibrary::Get hands out one cached Font per path and face; a caller maps a codepoint with
 * GlyphIndex and passes the result to Advance, Kern and GetGlyph. GetGlyph rasterises on the first
 * request for a glyph, size and boldness, then answers from the font's own map. The fonts and the
 * shared atlas live in one function-local static.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace engine {

// info keeps a pointer into data, so the bytes must stay alive and must not be reallocated once
// stbtt_InitFont has run.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, int face) {
    // Opened at the end so that tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    auto impl = std::make_unique<Impl>();
    // One read of the whole file: the CJK font is megabytes, and reading it a
    // character at a time was a tenth of the windowed start-up.
    std::streamoff size = in.tellg();
    if (size <= 0) return nullptr;
    impl->data.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(impl->data.data()), size)) return nullptr;
    // A face index that the collection does not have gives a negative offset, and the load ends in
    // null.
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), face);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) return nullptr;
    std::unique_ptr<Font> f(new Font());
    stbtt_GetFontVMetrics(&impl->info, &f->ascent_, &f->descent_, &f->lineGap_);
    f->impl_ = std::move(impl);
    f->path_ = path;
    return f;
}

int Font::GlyphIndex(uint32_t cp) const {
    auto it = glyphIndex_.find(cp);
    if (it != glyphIndex_.end()) return it->second;
    // Codepoints the font lacks give glyph 0, which is cached like any other result.
    int g = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    glyphIndex_.emplace(cp, g);
    return g;
}

float Font::ScaleForEm(float pixels) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, pixels); }

int Font::Advance(int glyph) const {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
    return adv;
}

int Font::Kern(int a, int b) const { return stbtt_GetGlyphKernAdvance(&impl_->info, a, b); }

const Font::Glyph& Font::GetGlyph(int glyph, int px, int bold, GlyphAtlas& atlas) {
    // Glyph, size and boldness get separate bit ranges: glyph 5 at 20 pixels with bold 1 puts 5 in
    // the top 32 bits, 20 in bits 8 to 23 and 1 in the low byte.
    uint64_t key = (static_cast<uint64_t>(glyph) << 32) | (static_cast<uint64_t>(px & 0xffff) << 8) |
                   static_cast<uint64_t>(bold & 0xff);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    float scale = ScaleForEm(static_cast<float>(px));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&impl_->info, glyph)) {
        // Bold spreads to the right only, so a bitmap 10 wide with bold 2 reserves 12 columns
        // while x0 stays put.
        int fullW = w + bold;
        GlyphAtlas::Slot slot = atlas.Allocate(fullW, h);
        if (slot.page >= 0) {
            uint8_t* dst = atlas.Texels(slot);
            int stride = atlas.Stride(slot);
            stbtt_MakeGlyphBitmap(&impl_->info, dst, w, h, stride, scale, scale, glyph);
            if (bold > 0) {
                // Faux bold: each texel takes the strongest of the `bold` texels to its left.
                std::vector<uint8_t> row(static_cast<size_t>(fullW));
                for (int y = 0; y < h; ++y) {
                    uint8_t* r = dst + y * stride;
                    for (int x = 0; x < fullW; ++x) {
                        uint8_t m = 0;
                        for (int k = 0; k <= bold; ++k) {
                            int sx = x - k;
                            if (sx >= 0 && sx < w) m = std::max(m, r[sx]);
                        }
                        row[static_cast<size_t>(x)] = m;
                    }
                    // The row is built aside because r is still being read; writing in place would
                    // let thickened texels spread again.
                    std::memcpy(r, row.data(), row.size());
                }
            }
            atlas.MarkWritten(slot, fullW, h);
            atlas.CountRasterized();
            const GlyphPage& page = atlas.page(static_cast<size_t>(slot.page));
            g.page = slot.page;
            g.x0 = x0;
            g.y0 = y0;
            g.width = fullW;
            g.height = h;
            g.u0 = static_cast<float>(slot.x) / page.width;
            g.v0 = static_cast<float>(slot.y) / page.height;
            g.u1 = static_cast<float>(slot.x + fullW) / page.width;
            g.v1 = static_cast<float>(slot.y + h) / page.height;
        }
    }
    // Blank glyphs and those that got no slot are stored too, with page -1, so they are not tried
    // again. The returned reference survives later insertions, since unordered_map does not move
    // its elements.
    return glyphs_.emplace(key, g).first->second;
}

namespace {
struct LibraryState {
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts;  // null: failed once
    GlyphAtlas atlas;
};
LibraryState& Library() {
    static LibraryState s;
    return s;
}
}  // namespace

Font* FontLibrary::Get(const std::string& path, int face) {
    const std::string& p = path.empty() ? std::string(Font::kDefaultPath) : path;
    LibraryState& lib = Library();
    auto key = std::make_pair(p, face);
    auto it = lib.fonts.find(key);
    // A stored null counts as found, so a failed load is not repeated.
    if (it != lib.fonts.end()) return it->second.get();
    std::unique_ptr<Font> f = Font::Load(p, face);
    if (!f) spdlog::error("font '{}' (face {}) could not be loaded; its texts draw nothing", p, face);
    Font* raw = f.get();
    lib.fonts.emplace(key, std::move(f));
    return raw;
}

GlyphAtlas& FontLibrary::atlas() { return Library().atlas; }

}  // namespace engine
