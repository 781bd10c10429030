/*
 * Checks text from font to draw list: glyph coverage, line breaking and alignment, UTF-8 decoding,
 * then labels on a canvas. The plain tests call the layout function directly and inspect the glyph
 * quads and preferred sizes it returns. The fixture tests create labels, build a draw list from
 * the scene and look at layout counts, batches and atlas pages. Both kinds share the font library
 * and its glyph atlas, so atlas counters are compared with an earlier reading and not with fixed
 * numbers.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIDrawListBuilder.h"

using namespace engine;
using uitest::UIFixture;

namespace {

// Throwing makes a missing font fail the calling test with a clear message instead of
// dereferencing null.
Font& DefaultFont() {
    Font* f = FontLibrary::Get();
    if (!f) throw std::runtime_error("the default font is missing");
    return *f;
}

// Glyphs on the first line: quads come line by line, left to right.
size_t FirstLineGlyphs(const TextLayoutResult& r) {
    size_t n = 0;
    // A new line shows as x jumping back: with x at 0, 20, 40, 0 the loop stops at 3. The n > 0
    // test keeps the first quad from looking at one before it, and an empty result gives 0.
    for (; n < r.quads.size(); ++n)
        if (n > 0 && r.quads[n].local.x < r.quads[n - 1].local.x) break;
    return n;
}

TextLayoutResult Layout(std::string_view text, Rect rect, TextLayoutParams p = {}) {
    TextLayoutResult r;
    LayoutText(text, DefaultFont(), FontLibrary::atlas(), rect, p, r);
    return r;
}

TEST(Font, TheDefaultFontCoversTheGamesChineseAndDigits) {
    Font& f = DefaultFont();
    for (char32_t c : std::u32string(U"金币宝箱获得选中使用广告还没准备好幸运礼包惊喜皮肤，。！？0123456789%+/")) {
        EXPECT_TRUE(f.HasGlyph(c)) << static_cast<uint32_t>(c);
    }
}

TEST(TextLayout, PreferredWidthGrowsWithTheText) {
    float last = 0;
    for (const char* t : {"1", "12", "123", "1234", "1234金", "1234金币"}) {
        float w = Layout(t, {0, 0, 100, 100}).preferredWidth;
        EXPECT_GT(w, last) << t;
        last = w;
    }
    // Bold must widen the same string, so layout has to measure with the bold advance and not only
    // draw thicker glyphs.
    TextLayoutParams bold;
    bold.bold = true;
    EXPECT_GT(Layout("金币 100", {0, 0, 100, 100}, bold).preferredWidth, Layout("金币 100", {0, 0, 100, 100}).preferredWidth);
}

TEST(TextLayout, WrapsLatinAtSpacesWithinTheWidth) {
    const Rect rect{0, 0, 300, 400};
    TextLayoutResult r = Layout("tap to play again and win the prize", rect);
    EXPECT_GE(r.lineCount, 2);
    for (const GlyphQuad& q : r.quads) {
        EXPECT_GE(q.local.x, rect.x - 1);
        EXPECT_LE(q.local.x + q.local.width, rect.x + rect.width + 1);
    }
    // Unwrapped it takes one line, wider than the rectangle.
    TextLayoutParams nowrap;
    nowrap.wrap = false;
    TextLayoutResult one = Layout("tap to play again and win the prize", rect, nowrap);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_GT(one.preferredWidth, rect.width);
    // Preferred width is measured as if unwrapped, so it is the same in both results, while
    // preferred height follows the actual number of lines.
    EXPECT_EQ(one.preferredWidth, r.preferredWidth);
    EXPECT_GT(r.preferredHeight, one.preferredHeight);
    // Words are not split: the first line ends after a whole word (spaces draw nothing).
    size_t first = FirstLineGlyphs(r);
    // Running letter counts after each word: tap 3, to 5, play 9, and so on. 28, the end of the
    // last word, is left out because it would mean everything fitted on one line.
    const std::vector<size_t> wordEnds{3, 5, 9, 14, 17, 20, 23};
    EXPECT_NE(std::find(wordEnds.begin(), wordEnds.end(), first), wordEnds.end()) << first;
}

TEST(TextLayout, ChineseWrapsBetweenCharactersButNeverBeforeClosingPunctuation) {
    const float em = Layout("金", {0, 0, 1000, 100}).preferredWidth;
    // A tiny or zero width would make the rectangle below meaningless, so the test stops here.
    ASSERT_GT(em, 20);
    // Room for four characters per line.
    const Rect rect{0, 0, em * 4 + 1, 500};
    TextLayoutResult r = Layout("选中使用金币购买宝箱获得", rect);
    EXPECT_EQ(r.lineCount, 3);
    // "一二三四，五": the comma may not open the second line, so "四" moves down with it.
    TextLayoutResult p = Layout("一二三四，五", rect);
    ASSERT_EQ(p.lineCount, 2);
    EXPECT_EQ(FirstLineGlyphs(p), 3u);  // 一二三
}

// The age badge's label: four bold characters in a box just wide enough on
// the reference canvas. At window scales where the pixel size rounds up it
// wrapped onto a second line and spilled out of the badge.
TEST(TextLayout, ALabelThatFitsOnTheReferenceCanvasFitsAtEveryScale) {
    const Rect rect{0, 0, 104, 32};
    // Font size times scale is often not a whole number of pixels: 24 × 0.5625 is 13.5. Four
    // full-width characters need about 96 of the 104 units, so there is little room for a
    // rounded-up size.
    for (float scale : {1.0f, 0.75f, 0.5625f, 0.5f, 0.4219f, 1.5f, 2.0f, 2.7f}) {
        TextLayoutParams p;
        p.fontSize = 24;
        p.bold = true;
        p.scale = scale;
        EXPECT_EQ(Layout("适龄提示", rect, p).lineCount, 1) << "scale " << scale;
    }
}

TEST(TextLayout, LineBreaksAlignmentAndEmptyText) {
    // The rectangle is centred on the origin, so the middle of centred text should come out near 0
    // on both axes.
    const Rect rect{-200, -100, 400, 200};
    TextLayoutResult two = Layout("第一行\n第二行", rect);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_EQ(Layout("", rect).lineCount, 0);
    EXPECT_EQ(Layout("", rect).preferredHeight, 0);

    TextLayoutParams centred;
    centred.alignment = TextAnchor::MiddleCenter;
    TextLayoutResult c = Layout("金币", rect, centred);
    // The bounds start inverted so that the first quad replaces all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : c.quads) {
        x0 = std::min(x0, q.local.x);
        x1 = std::max(x1, q.local.x + q.local.width);
        y0 = std::min(y0, q.local.y);
        y1 = std::max(y1, q.local.y + q.local.height);
    }
    EXPECT_NEAR((x0 + x1) * 0.5f, 0, 3);
    // The vertical tolerance is wider because the ink of a glyph need not sit in the middle of its
    // line.
    EXPECT_NEAR((y0 + y1) * 0.5f, 0, 6);

    TextLayoutParams lowerRight;
    lowerRight.alignment = TextAnchor::LowerRight;
    TextLayoutResult lr = Layout("金币", rect, lowerRight);
    // y grows upwards, so the lower edge is at -100 and the quads must start below -60.
    for (const GlyphQuad& q : lr.quads) EXPECT_LT(q.local.y, rect.y + 40);
    EXPECT_NEAR(lr.quads.back().local.x + lr.quads.back().local.width, rect.x + rect.width, 6);

    TextLayoutParams truncate;
    truncate.truncate = true;
    // Two lines fit into a height of 100 and a third does not, so the other six are dropped.
    EXPECT_EQ(Layout("一\n二\n三\n四\n五\n六\n七\n八", {0, 0, 400, 100}, truncate).lineCount, 2);
}

TEST(TextLayout, MalformedUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    // E9 announces three bytes but "b" comes after two, so E9 and 87 each become a replacement and
    // "b" survives. The lone F0 at the end is cut short as well.
    std::u32string cps = DecodeUtf8("a\xE9\x87" "b\xF0");
    EXPECT_EQ(cps, (std::u32string{U'a', 0xFFFD, 0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("金"), std::u32string(U"金"));
}

class TextTest : public UIFixture {
protected:
    Text* Label(const std::string& name, const std::string& text, Vector2 pos) {
        GameObject* g = CreateUIObject(scene(), name, canvasObject);
        static_cast<RectTransform*>(g->transform())->SetSizeDelta({300, 60});
        static_cast<RectTransform*>(g->transform())->SetAnchoredPosition(pos);
        Text* t = g->AddComponent<Text>();
        t->SetText(text);
        return t;
    }
    // Builds straight from the scene without running a frame, and reuses the same list, so each
    // call shows the state the setters left.
    void Draw() { UIDrawListBuilder::Build(scene(), list); }
    UIDrawList list;
};

TEST_F(TextTest, ALabelIsLaidOutOnceAndAChangedNumberOnlyRelaysItsOwnLabel) {
    Text* coins = Label("Coins", "0123456789", {0, 100});
    Text* title = Label("Title", "选中使用金币购买", {0, -100});
    Draw();
    EXPECT_EQ(coins->layoutCount(), 1u);
    EXPECT_EQ(title->layoutCount(), 1u);
    // Taken after the first draw, when every glyph of both labels is in the atlas; any later rise
    // means a glyph was rasterized again.
    const uint64_t rasterized = FontLibrary::atlas().rasterizedCount();
    Draw();
    Draw();
    EXPECT_EQ(coins->layoutCount(), 1u);
    EXPECT_EQ(FontLibrary::atlas().rasterizedCount(), rasterized);

    coins->SetText("9876");
    Draw();
    EXPECT_EQ(coins->layoutCount(), 2u);
    EXPECT_EQ(title->layoutCount(), 1u);
    EXPECT_EQ(FontLibrary::atlas().rasterizedCount(), rasterized);  // its digits were already in the atlas

    // A pulse of the label's scale moves quads, it does not lay out again.
    coins->transform()->SetLocalScale({1.1f, 1.1f, 1});
    Draw();
    EXPECT_EQ(coins->layoutCount(), 2u);
    // A new rectangle does.
    static_cast<RectTransform*>(coins->transform())->SetSizeDelta({200, 60});
    Draw();
    EXPECT_EQ(coins->layoutCount(), 3u);
}

TEST_F(TextTest, GlyphsDrawFromAtlasPagesTheRendererCanUpload) {
    Label("L", "幸运礼包", {0, 0});
    Draw();
    ASSERT_FALSE(list.commands.empty());
    ASSERT_NE(list.glyphs, nullptr);
    int glyphQuads = 0;
    for (const UIDrawCommand& c : list.commands) {
        ASSERT_EQ(c.texture, UITextureKind::GlyphPage);
        ASSERT_GE(c.glyphPage, 0);
        ASSERT_LT(static_cast<size_t>(c.glyphPage), list.glyphs->pageCount());
        // Nothing uploads pages in this test, so the flag stays set until ClearDirty is called
        // below.
        EXPECT_TRUE(list.glyphs->page(static_cast<size_t>(c.glyphPage)).dirty);
        // A quad is two triangles, hence six indices; four characters must give four quads.
        glyphQuads += static_cast<int>(c.indexCount / 6);
    }
    EXPECT_EQ(glyphQuads, 4);
    // The glyph texels the first quad points at hold coverage.
    const UIVertex& tl = list.vertices[1];
    const GlyphPage& page = list.glyphs->page(static_cast<size_t>(list.commands[0].glyphPage));
    const UIVertex& br = list.vertices[3];
    int sum = 0;
    for (int y = static_cast<int>(tl.uv.y * page.height); y < static_cast<int>(br.uv.y * page.height); ++y)
        for (int x = static_cast<int>(tl.uv.x * page.width); x < static_cast<int>(br.uv.x * page.width); ++x)
            sum += page.pixels[static_cast<size_t>(y * page.width + x)];
    EXPECT_GT(sum, 0);
    list.glyphs->ClearDirty(static_cast<size_t>(list.commands[0].glyphPage));
    EXPECT_FALSE(list.glyphs->page(static_cast<size_t>(list.commands[0].glyphPage)).dirty);
}

TEST_F(TextTest, TextAndShapesOfAScreenShareOneBatch) {
    for (int i = 0; i < 5; ++i) {
        GameObject* pill = Box("Pill", nullptr, {0, 300.0f - 120 * i}, {300, 80});
        pill->GetComponent<Image>()->SetShape(Image::Shape::RoundedRectangle);
        Text* t = Label("L", "领取 " + std::to_string(i), {0, 0});
        t->transform()->SetParent(pill->transform(), false);
    }
    Draw();
    // Five pills alternate with five labels. If shapes and glyphs needed different textures, each
    // switch would start a new command.
    EXPECT_EQ(list.commands.size(), 1u);
}

TEST_F(TextTest, ShadowAndOutlineDrawExtraCopiesBehind) {
    Text* t = Label("L", "金", {0, 0});
    Draw();
    const size_t plain = list.vertices.size();
    t->SetEffect(Text::Effect::Shadow);
    Draw();
    EXPECT_EQ(list.vertices.size(), plain * 2);
    // Vertex 0 already has the shadow colour: the copy comes first in the list, so the glyph is
    // drawn over it.
    EXPECT_EQ(list.vertices[0].color, (Color{0, 0, 0, 0.5f}));
    t->SetEffect(Text::Effect::Outline);
    Draw();
    // An outline is four copies plus the glyph itself: 4 vertices become 20.
    EXPECT_EQ(list.vertices.size(), plain * 5);
}

TEST_F(TextTest, AMissingFontIsLoggedAndTheLabelDrawsNothing) {
    Log::Init(true);
    Log::ClearCaptured();
    Text* t = Label("L", "金币", {0, 0});
    t->SetFont("/nonexistent/font.ttf");
    Draw();
    // The second draw checks that the failed load is remembered and not logged again.
    Draw();
    EXPECT_TRUE(list.commands.empty());
    EXPECT_EQ(t->preferredWidth(), 0);
    int errors = 0;
    for (const std::string& line : Log::TakeCaptured())
        if (line.find("error") == 0 && line.find("/nonexistent/font.ttf") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

}  // namespace
