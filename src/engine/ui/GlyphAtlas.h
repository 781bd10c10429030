// GlyphAtlas: pages of rasterised glyphs, filled on demand by the text layout.
// Each page is one coverage byte per pixel, rows top first. The renderer uploads
// a page when it is dirty (only the dirty region if it likes) and then calls
// ClearDirty; glyphs are never moved or evicted, so uploaded texels stay valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GlyphPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Region written since the last ClearDirty: [x0, x1) × [y0, y1).
    bool dirty = false;
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
    // Bumped on every write, for renderers that prefer comparing versions.
    uint64_t version = 0;
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kPadding = 1;
    static constexpr int kWhiteSize = 4;  // empty texels around each glyph, so bilinear sampling stays inside

    explicit GlyphAtlas(int pageSize = kPageSize) : pageSize_(pageSize) {}

    size_t pageCount() const { return pages_.size(); }
    const GlyphPage& page(size_t i) const { return pages_[i]; }
    void ClearDirty(size_t i);

    struct Slot {
        int page = -1;
        int x = 0, y = 0;  // top-left of the glyph's texels (inside the padding)
    };
    // Reserves w × h texels (plus padding), opening a page when the current
    // ones are full. A glyph larger than a page gets no slot (page -1).
    Slot Allocate(int w, int h);
    uint8_t* Texels(const Slot& s) { return pages_[s.page].pixels.data() + s.y * pages_[s.page].width + s.x; }
    int Stride(const Slot& s) const { return pages_[s.page].width; }
    void MarkWritten(const Slot& s, int w, int h);

    // Every page keeps a small fully covered block, so that untextured quads
    // can sample whichever page the batch before them uses and join it.
    // Texture coordinates of the centre of that block on a page (made with
    // the page; the first page is made on first use).
    Vector2 WhiteUV(size_t page);
    size_t EnsurePage();

    // Glyph bitmaps made so far; the text tests and benchmarks read it to show
    // that a label costs no rasterisation after its first frame.
    uint64_t rasterizedCount() const { return rasterized_; }
    void CountRasterized() { ++rasterized_; }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct PageState {
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    bool TryPlace(size_t page, int w, int h, Slot& out);
    void AddPage();

    int pageSize_;
    std::vector<GlyphPage> pages_;
    std::vector<PageState> state_;
    uint64_t rasterized_ = 0;
    std::vector<Slot> whites_;
};

}  // namespace engine
