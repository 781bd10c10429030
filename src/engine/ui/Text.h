// Text: a label in a TrueType font (the distribution's WenQuanYi Micro Hei by
// default, which covers Chinese). Glyphs are rasterised once per pixel size
// into the shared glyph atlas; the layout of each label is cached and redone
// only when its text, font, size, style or rectangle change, so a label costs
// no rasterisation after its first frame and a changing number re-lays out only
// its own label. Drawing it in a scaled parent (a pulsing counter) scales the
// quads, it does not rasterise again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text : public Graphic {
    CUPDROP_COMPONENT(Text)
public:
    static void Reflect(TypeBuilder<Text>& t);

    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
    enum class VerticalOverflow { Overflow = 0, Truncate = 1 };
    enum class Effect { None = 0, Shadow = 1, Outline = 2 };

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }

    // "" is the default font.
    const std::string& font() const { return font_; }
    void SetFont(std::string path) { font_ = std::move(path); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s; }
    bool bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    HorizontalOverflow horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalOverflow o) { horizontalOverflow_ = o; }
    VerticalOverflow verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalOverflow o) { verticalOverflow_ = o; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }

    // A shadow draws the glyphs once more behind, shifted by effectDistance; an
    // outline four times, shifted each way.
    Effect effect() const { return effect_; }
    void SetEffect(Effect e) { effect_ = e; }
    const Color& effectColor() const { return effectColor_; }
    void SetEffectColor(const Color& c) { effectColor_ = c; }
    Vector2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vector2 d) { effectDistance_ = d; }

    // Width the text needs on one line per paragraph, and the height it takes
    // laid out in the current rectangle; layout units.
    float preferredWidth();
    float preferredHeight();

    // The layout for the current rectangle and canvas (made if out of date).
    const TextLayoutResult& layout();
    // How many times this label was laid out.
    uint64_t layoutCount() const { return layoutCount_; }
    // The font in use, or null when it could not be loaded.
    Font* fontAsset();

    void Populate(UIMeshBuilder& mb) override;

private:
    const TextLayoutResult& EnsureLayout(const Rect& rect, float scale);

    std::string text_;
    std::string font_;
    int fontSize_ = 36;
    bool bold_ = false;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow_ = VerticalOverflow::Overflow;
    float lineSpacing_ = 1.0f;
    Effect effect_ = Effect::None;
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{2, -2};

    struct Key {
        std::string text;
        Font* font = nullptr;
        int fontSize = 0;
        float scale = 0;
        float width = -1, height = -1;
        float x = 0, y = 0;
        TextAnchor alignment{};
        bool bold = false, wrap = false, truncate = false;
        float lineSpacing = 0;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    bool hasLayout_ = false;
    TextLayoutResult layout_;
    uint64_t layoutCount_ = 0;
    Font* fontPtr_ = nullptr;
    std::string fontPtrPath_;
    bool fontResolved_ = false;
};

}  // namespace engine
