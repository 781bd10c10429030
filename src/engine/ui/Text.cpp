/*
 * Draws a label from a cached layout. The setters only store values; the work happens when
 * Populate or layout() calls EnsureLayout, which builds a key from the current settings and runs
 * LayoutText only if it differs from the last one. Populate then emits the cached quads, effect
 * copies first and the main glyphs last, on top. Colours and effects are applied there, so
 * changing them costs no new layout.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMeshBuilder.h"

namespace engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text_)
        .Field("font", &Text::font_)
        .Field("fontSize", &Text::fontSize_)
        .Field("bold", &Text::bold_)
        .Field("alignment", &Text::alignment_)
        .Field("horizontalOverflow", &Text::horizontalOverflow_)
        .Field("verticalOverflow", &Text::verticalOverflow_)
        .Field("lineSpacing", &Text::lineSpacing_)
        .Field("effect", &Text::effect_)
        .Field("effectColor", &Text::effectColor_)
        .Field("effectDistance", &Text::effectDistance_);
}

Font* Text::fontAsset() {
    // The flag is needed because fontPtrPath_ starts out equal to an unset font_. A null result is
    // kept as well, and is not retried until the path changes.
    if (!fontResolved_ || fontPtrPath_ != font_) {
        fontPtr_ = FontLibrary::Get(font_);
        fontPtrPath_ = font_;
        fontResolved_ = true;
    }
    return fontPtr_;
}

const TextLayoutResult& Text::EnsureLayout(const Rect& rect, float scale) {
    Key k;
    k.font = fontAsset();
    k.fontSize = fontSize_;
    k.scale = scale;
    k.width = rect.width;
    k.height = rect.height;
    // Position matters because the quads are placed from the rectangle's origin.
    k.x = rect.x;
    k.y = rect.y;
    k.alignment = alignment_;
    k.bold = bold_;
    k.wrap = horizontalOverflow_ == HorizontalOverflow::Wrap;
    k.truncate = verticalOverflow_ == VerticalOverflow::Truncate;
    k.lineSpacing = lineSpacing_;
    // Compare before copying the text: most frames nothing changed.
    if (hasLayout_ && key_.text == text_) {
        // Sets the stored text aside so that both keys have empty text and the defaulted
        // comparison covers just the other members; it must be put back afterwards.
        std::string kept = std::move(key_.text);
        key_.text.clear();
        bool same = k == key_;
        key_.text = std::move(kept);
        if (same) return layout_;
    }
    k.text = text_;
    key_ = std::move(k);
    hasLayout_ = true;
    ++layoutCount_;
    if (!key_.font) {
        // The key is already stored, so a missing font gives an empty layout without repeating
        // this each frame.
        layout_ = {};
        return layout_;
    }
    TextLayoutParams p;
    p.fontSize = static_cast<float>(fontSize_);
    p.scale = scale;
    p.bold = bold_;
    p.alignment = alignment_;
    p.wrap = key_.wrap;
    p.truncate = key_.truncate;
    p.lineSpacing = lineSpacing_;
    LayoutText(text_, *key_.font, FontLibrary::atlas(), rect, p, layout_);
    return layout_;
}

const TextLayoutResult& Text::layout() {
    RectTransform* rt = rectTransform();
    Canvas* c = canvas();
    // There is one cached layout, so a rectangle or scale differing from the one Populate uses
    // causes a new layout.
    return EnsureLayout(rt ? rt->rect() : Rect{}, c ? c->scaleFactor() : 1.0f);
}

float Text::preferredWidth() { return layout().preferredWidth; }
float Text::preferredHeight() { return layout().preferredHeight; }

void Text::Populate(UIMeshBuilder& mb) {
    const Rect& r = mb.rect();
    const TextLayoutResult& L = EnsureLayout(r, mb.canvasScale());
    if (L.quads.empty()) return;

    // Put the layout's origin on a whole screen pixel so glyph texels map 1:1.
    Vector2 snap{0, 0};
    if (mb.axisAligned()) {
        Vector2 o = mb.ToScreen({r.x, r.y + r.height});
        Vector2 ps = mb.pixelScale();
        // With the origin at 100.4 pixels and 2 pixels per unit, x shifts by (100 - 100.4) / 2 =
        // -0.2 units. A zero scale leaves the snap at 0 and avoids the division.
        if (ps.x > 0 && ps.y > 0) snap = {(std::round(o.x) - o.x) / ps.x, (std::round(o.y) - o.y) / ps.y};
    }
    Color main = drawColor();
    auto emit = [&](Vector2 offset, const Color& c) {
        for (const GlyphQuad& q : L.quads) {
            Rect lr{q.local.x + snap.x + offset.x, q.local.y + snap.y + offset.y, q.local.width, q.local.height};
            UITexture tex{UITextureKind::GlyphPage, {}, q.page};
            mb.AddQuad(lr, q.uv, c, tex);
        }
    };
    if (effect_ != Effect::None) {
        Color ec = effectColor_;
        // The effect fades with the label: 0.5 under a main alpha of 0.5 draws at 0.25.
        ec.a *= main.a;
        Vector2 d = effectDistance_;
        if (effect_ == Effect::Shadow) {
            emit(d, ec);
        } else {
            emit({d.x, d.y}, ec);
            emit({-d.x, d.y}, ec);
            emit({d.x, -d.y}, ec);
            emit({-d.x, -d.y}, ec);
        }
    }
    emit({0, 0}, main);
}

}  // namespace engine
