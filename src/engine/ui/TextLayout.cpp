#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

bool IsWide(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line.
bool IsNoLineStart(uint32_t c) {
    switch (c) {
        case ',': case '.': case '!': case '?': case ':': case ';': case ')': case ']': case '}': case '%':
        case 0x3001: case 0x3002: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x2026:
        case 0xFF01: case 0xFF05: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
            return true;
        default: return false;
    }
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

struct Placed {
    int glyph;
    int penX;  // pixels from the line start
};

struct Line {
    std::vector<Placed> glyphs;
    int width = 0;  // pixels, trailing spaces excluded
};

}  // namespace

void LayoutText(std::string_view text, Font& font, GlyphAtlas& atlas, const Rect& rect, const TextLayoutParams& p,
                TextLayoutResult& out) {
    out.quads.clear();
    out.lineCount = 0;
    out.preferredWidth = out.preferredHeight = 0;
    const float scale = p.scale > 0 ? p.scale : 1.0f;
    const int px = std::max(1, static_cast<int>(std::lround(p.fontSize * scale)));
    out.pixelSize = px;
    const float fs = font.ScaleForEm(static_cast<float>(px));
    const int boldPx = p.bold ? std::max(1, static_cast<int>(std::lround(px / 24.0f))) : 0;
    const float ascent = font.ascent() * fs, descent = font.descent() * fs;
    const float lineHeight = (font.ascent() - font.descent() + font.lineGap()) * fs * p.lineSpacing;
    // Glyphs are drawn at a whole pixel size; lines break as they would at
    // the exact size, so a label that fits on the reference canvas fits at
    // every window size instead of wrapping where the size rounded up.
    const float maxWidth = rect.width * scale * (px / std::max(p.fontSize * scale, 1e-3f));

    std::u32string cps = DecodeUtf8(text);
    std::vector<Line> lines;
    int longestUnwrapped = 0;

    // One paragraph at a time; the pen advances in fractional pixels and each
    // glyph is put down at the whole pixel nearest to it.
    size_t start = 0;
    while (!cps.empty() && start <= cps.size()) {
        size_t end = cps.find(U'\n', start);
        if (end == std::u32string::npos) end = cps.size();

        struct Item {
            uint32_t cp;
            int glyph;
            float x0, x1;  // pen before and after, pixels from paragraph start
        };
        std::vector<Item> items;
        float pen = 0;
        int prev = -1;
        for (size_t i = start; i < end; ++i) {
            uint32_t cp = cps[i] == U'\t' ? U' ' : cps[i];
            if (cp == U'\r') continue;
            int g = font.GlyphIndex(cp);
            if (prev >= 0) pen += font.Kern(prev, g) * fs;
            // The bold stroke is whole pixels wide, at least one; the pen
            // moves by its exact share of the em so small bold text keeps its width.
            float adv = font.Advance(g) * fs + (p.bold ? px / 24.0f : 0.0f);
            items.push_back({cp, g, pen, pen + adv});
            pen += adv;
            prev = g;
        }
        longestUnwrapped = std::max(longestUnwrapped, static_cast<int>(std::ceil(pen)));

        size_t i = 0;
        do {
            Line line;
            const float lineStart = i < items.size() ? items[i].x0 : 0;
            size_t lineEnd = items.size();
            if (p.wrap && maxWidth > 0) {
                size_t lastBreak = i;  // a break before items[lastBreak] (i: none yet)
                for (size_t k = i; k < items.size(); ++k) {
                    bool fits = items[k].x1 - lineStart <= maxWidth + 0.01f || IsSpace(items[k].cp);
                    if (k > i) {
                        uint32_t a = items[k - 1].cp, b = items[k].cp;
                        bool canBreak = !IsNoLineStart(b) &&
                                        (IsSpace(a) || (IsWide(b) && !IsSpace(b)) || (IsWide(a) && !IsSpace(b)));
                        if (canBreak) lastBreak = k;
                    }
                    if (!fits) {
                        lineEnd = lastBreak > i ? lastBreak : std::max(k, i + 1);
                        break;
                    }
                }
            }
            int width = 0;
            for (size_t k = i; k < lineEnd; ++k) {
                const Item& it = items[k];
                line.glyphs.push_back({it.glyph, static_cast<int>(std::lround(it.x0 - lineStart))});
                if (!IsSpace(it.cp)) width = static_cast<int>(std::ceil(it.x1 - lineStart));
            }
            line.width = width;
            lines.push_back(std::move(line));
            i = lineEnd;
            // Spaces where a line was broken are swallowed.
            while (i < items.size() && IsSpace(items[i].cp) && p.wrap) ++i;
        } while (i < items.size());

        start = end + 1;
    }

    const int n = static_cast<int>(lines.size());
    auto blockHeight = [&](int count) { return count > 0 ? (ascent - descent) + (count - 1) * lineHeight : 0.0f; };
    int shown = n;
    if (p.truncate) {
        const float maxH = rect.height * scale;
        while (shown > 0 && blockHeight(shown) > maxH + 0.01f) --shown;
    }
    out.lineCount = shown;
    out.preferredWidth = longestUnwrapped / scale;
    out.preferredHeight = blockHeight(n) / scale;

    const int h = static_cast<int>(p.alignment) % 3;
    const int v = static_cast<int>(p.alignment) / 3;
    const float rectW = rect.width * scale, rectH = rect.height * scale;
    const float textH = blockHeight(shown);
    // Distance from the rectangle's top edge down to the first baseline.
    float top = 0;
    if (v == 1) top = (rectH - textH) * 0.5f;
    if (v == 2) top = rectH - textH;
    const int firstBaseline = static_cast<int>(std::lround(top + ascent));

    const float inv = 1.0f / scale;
    const float originX = rect.x, originY = rect.y + rect.height;
    for (int li = 0; li < shown; ++li) {
        const Line& line = lines[static_cast<size_t>(li)];
        float offX = 0;
        if (h == 1) offX = (rectW - line.width) * 0.5f;
        if (h == 2) offX = rectW - line.width;
        const int lineX = static_cast<int>(std::lround(offX));
        const int baseline = firstBaseline + static_cast<int>(std::lround(li * lineHeight));
        for (const Placed& pg : line.glyphs) {
            const Font::Glyph& g = font.GetGlyph(pg.glyph, px, boldPx, atlas);
            if (g.page < 0) continue;
            int gx = lineX + pg.penX + g.x0;
            int gyTop = baseline + g.y0;  // pixels below the rectangle's top
            GlyphQuad q;
            q.local = {originX + gx * inv, originY - (gyTop + g.height) * inv, g.width * inv, g.height * inv};
            q.uv = {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0};
            q.page = g.page;
            out.quads.push_back(q);
        }
    }
}

}  // namespace engine
