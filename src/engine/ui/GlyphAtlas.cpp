/*
 * Packs bitmaps into square pages and tracks which region of each page changed. Allocate tries the
 * pages in order and adds one when none has room; the caller then writes through Texels and Stride
 * and reports the area with MarkWritten. Pages, their packing state and their white blocks sit in
 * parallel vectors that share one index.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>

namespace engine {

// The version is left alone, so renderers comparing versions are not affected.
void GlyphAtlas::ClearDirty(size_t i) {
    if (i >= pages_.size()) return;
    GlyphPage& p = pages_[i];
    p.dirty = false;
    p.dirtyX0 = p.dirtyY0 = p.dirtyX1 = p.dirtyY1 = 0;
}

// Shelf packing: glyphs of one label tend to share a height, so rows of
// similar height waste little space and the search stays short.
bool GlyphAtlas::TryPlace(size_t page, int w, int h, Slot& out) {
    PageState& st = state_[page];
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    for (Shelf& s : st.shelves) {
        // A row accepts heights from 70% of its own upwards: one 20 high takes padded heights 14
        // to 20 and leaves shorter ones for another row.
        if (ph <= s.height && ph * 10 >= s.height * 7 && s.x + pw <= pageSize_) {
            out = {static_cast<int>(page), s.x + kPadding, s.y + kPadding};
            s.x += pw;
            return true;
        }
    }
    if (st.nextY + ph <= pageSize_) {
        st.shelves.push_back({st.nextY, ph, pw});
        out = {static_cast<int>(page), kPadding, st.nextY + kPadding};
        st.nextY += ph;
        return true;
    }
    // The page has no room for a new row: any row tall enough will do.
    for (Shelf& s : st.shelves) {
        if (ph <= s.height && s.x + pw <= pageSize_) {
            out = {static_cast<int>(page), s.x + kPadding, s.y + kPadding};
            s.x += pw;
            return true;
        }
    }
    return false;
}

GlyphAtlas::Slot GlyphAtlas::Allocate(int w, int h) {
    Slot s;
    if (w + 2 * kPadding > pageSize_ || h + 2 * kPadding > pageSize_) return s;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (TryPlace(i, w, h, s)) return s;
    AddPage();
    TryPlace(pages_.size() - 1, w, h, s);
    return s;
}

void GlyphAtlas::AddPage() {
    GlyphPage p;
    p.width = p.height = pageSize_;
    p.pixels.assign(static_cast<size_t>(pageSize_) * pageSize_, 0);
    // A new page is uploaded whole the first time.
    p.dirty = true;
    p.dirtyX1 = p.dirtyY1 = pageSize_;
    pages_.push_back(std::move(p));
    // The page and its state must both exist before TryPlace and Texels index them. The white
    // block needs no MarkWritten, as the whole page is already dirty.
    state_.emplace_back();
    Slot white;
    TryPlace(pages_.size() - 1, kWhiteSize, kWhiteSize, white);
    uint8_t* t = Texels(white);
    for (int y = 0; y < kWhiteSize; ++y)
        for (int x = 0; x < kWhiteSize; ++x) t[y * pageSize_ + x] = 255;
    whites_.push_back(white);
}

void GlyphAtlas::MarkWritten(const Slot& s, int w, int h) {
    GlyphPage& p = pages_[s.page];
    if (!p.dirty) {
        p.dirty = true;
        p.dirtyX0 = s.x;
        p.dirtyY0 = s.y;
        p.dirtyX1 = s.x + w;
        p.dirtyY1 = s.y + h;
    } else {
        // Grows one bounding box: columns 10 to 30 joined with a write at 50, 8 wide, become 10 to
        // 58, gap included.
        p.dirtyX0 = std::min(p.dirtyX0, s.x);
        p.dirtyY0 = std::min(p.dirtyY0, s.y);
        p.dirtyX1 = std::max(p.dirtyX1, s.x + w);
        p.dirtyY1 = std::max(p.dirtyY1, s.y + h);
    }
    ++p.version;
}

Vector2 GlyphAtlas::WhiteUV(size_t page) {
    if (page >= pages_.size()) return {};
    const Slot& w = whites_[page];
    // Sampling the middle keeps filtering within the white texels: a block at 1 on a 1024 page
    // gives 3/1024.
    return {(w.x + kWhiteSize * 0.5f) / pageSize_, (w.y + kWhiteSize * 0.5f) / pageSize_};
}

size_t GlyphAtlas::EnsurePage() {
    if (pages_.empty()) AddPage();
    return 0;
}

}  // namespace engine
