/*
 * Checks the vertices, indices and commands that UIDrawListBuilder produces from a scene of UI
 * graphics. Each test sets up images on the fixture's canvas, calls Draw to build into the shared
 * list, and compares positions, shapes, texture coordinates and batching in screen pixels. The
 * window is 540×960 throughout, so layout units are multiplied by 0.75. The sprite tests add a
 * temporary asset folder with one real picture, which SpriteLibrary reads through its static
 * settings.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "UITestUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIDrawListBuilder.h"

using namespace engine;
using uitest::UIFixture;

namespace {

class DrawListTest : public UIFixture {
protected:
    void SetUp() override {
        // The base fixture comes first; the window size is then replaced by the one that the pixel
        // values in these tests are worked out for.
        UIFixture::SetUp();
        Screen::SetSize(540, 960);  // scale 0.75
    }
    void TearDown() override {
        // The resolver is set through a static call, so it would outlast this fixture if it were
        // not cleared.
        SpriteLibrary::SetResolver(nullptr);
        UIFixture::TearDown();
    }
    Image* Img(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color c) {
        GameObject* g = Box(name, parent, pos, size);
        // Box must have put an Image on the object, as the result is used without a null check.
        Image* i = g->GetComponent<Image>();
        i->SetColor(c);
        return i;
    }
    // Each build replaces what the list held before, so a test can draw, change something and draw
    // again. No frame runs in between: the build itself has to reflect the change.
    size_t Draw() { return UIDrawListBuilder::Build(scene(), list); }
    // The quads of the list in drawing order, by their first vertex.
    std::vector<const UIVertex*> Quads() const {
        // The pointers lead into list.vertices, so they must not be used after the next Draw. Each
        // quad takes six indices, and the first of them gives its first vertex.
        std::vector<const UIVertex*> out;
        for (const UIDrawCommand& c : list.commands)
            for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 6)
                out.push_back(&list.vertices[list.indices[i]]);
        return out;
    }
    UIDrawList list;
};

TEST_F(DrawListTest, GraphicsDrawInHierarchyOrderInScreenPixels) {
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    Image* parent = Img("Parent", nullptr, {0, 0}, {400, 400}, red);
    Img("Child", parent->gameObject(), {0, 0}, {100, 100}, green);
    Img("Sibling", nullptr, {0, 300}, {200, 100}, blue);
    EXPECT_EQ(Draw(), 3u);
    std::vector<const UIVertex*> q = Quads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->color, red);
    EXPECT_EQ(q[1]->color, green);
    EXPECT_EQ(q[2]->color, blue);
    // Bottom-left corner of the 400×400 panel centred on a 540×960 window at scale 0.75.
    EXPECT_NEAR(q[0]->position.x, 270 - 150, 1e-3f);
    EXPECT_NEAR(q[0]->position.y, 480 - 150, 1e-3f);
    // One untextured batch: a single command.
    EXPECT_EQ(list.commands.size(), 1u);
    // Plain quads sample the white block of the glyph atlas, on the page their command names,
    // which is what lets them share a batch with other atlas quads.
    for (const UIVertex* v : q) EXPECT_EQ(v->uv, list.glyphs->WhiteUV(static_cast<size_t>(list.commands[0].glyphPage)));
}

TEST_F(DrawListTest, HiddenDisabledAndInvisibleGraphicsAreLeftOut) {
    Image* a = Img("A", nullptr, {0, 0}, {100, 100}, {1, 1, 1, 1});
    Image* b = Img("B", nullptr, {0, 0}, {100, 100}, {1, 1, 1, 1});
    // This one stays active and enabled; an alpha of 0 alone must keep it out.
    Image* c = Img("C", nullptr, {0, 0}, {100, 100}, {1, 1, 1, 0});
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    (void)c;
    Draw();
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(DrawListTest, RoundedRectanglesAndCirclesCarryTheirShapeInPixels) {
    Image* panel = Img("Panel", nullptr, {0, 0}, {400, 200}, {1, 1, 1, 1});
    panel->SetShape(Image::Shape::RoundedRectangle);
    panel->SetCornerRadius(32);
    Image* coin = Img("Coin", nullptr, {0, 300}, {120, 80}, {1, 0.8f, 0, 1});
    coin->SetShape(Image::Shape::Circle);
    Draw();
    std::vector<const UIVertex*> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    // The shape holds the half width, half height, corner radius and kind, while local is the
    // vertex's offset from the shape's centre.
    const UIVertex& p = *q[0];
    EXPECT_EQ(p.shape.w, kShapeRoundedRect);
    EXPECT_NEAR(p.shape.x, 150, 1e-3f);  // half of 400 × 0.75
    EXPECT_NEAR(p.shape.y, 75, 1e-3f);
    EXPECT_NEAR(p.shape.z, 24, 1e-3f);   // 32 × 0.75
    EXPECT_NEAR(p.local.x, -150, 1e-3f);
    EXPECT_NEAR(p.local.y, -75, 1e-3f);
    // The circle fits the shorter side: an 80-unit disc, drawn on a square.
    const UIVertex& c = *q[1];
    EXPECT_NEAR(c.shape.x, 30, 1e-3f);
    EXPECT_NEAR(c.shape.y, 30, 1e-3f);
    EXPECT_NEAR(c.shape.z, 30, 1e-3f);
    // Index 6 starts the second quad. Its four vertices lie in a row as bottom-left, top-left,
    // top-right, bottom-right, so cv[2] is the corner opposite cv[0]; 80 × 0.75 gives the 60
    // pixels.
    const UIVertex* cv = &list.vertices[list.indices[6]];
    EXPECT_NEAR(cv[2].position.x - cv[0].position.x, 60, 1e-3f);
}

TEST_F(DrawListTest, FilledBarsShowTheirShareCutFromTheTrackShape) {
    Image* fill = Img("Fill", nullptr, {0, 0}, {400, 40}, {0.2f, 0.9f, 0.3f, 1});
    fill->SetShape(Image::Shape::RoundedRectangle);
    fill->SetCornerRadius(20);
    fill->SetType(Image::ImageType::Filled);
    fill->SetFillAmount(0.25f);
    Draw();
    ASSERT_EQ(list.vertices.size(), 4u);
    const UIVertex* v = list.vertices.data();
    // A quarter of the 300-pixel track is 75 pixels. The shape keeps the half width of 150, so the
    // left end is rounded like the track and the cut edge stays straight, instead of the short
    // piece becoming a small pill.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 400 * 0.25f * 0.75f, 1e-3f);
    EXPECT_NEAR(v[0].position.x, 270 - 150, 1e-3f);  // from the left
    EXPECT_NEAR(v[0].shape.x, 150, 1e-3f);           // the mask is still the whole track

    // Filling from the other end keeps the right edge at 420 and moves the left one.
    fill->SetFillOrigin(Image::FillOrigin::End);
    Draw();
    EXPECT_NEAR(list.vertices[2].position.x, 270 + 150, 1e-3f);
    fill->SetFillAmount(0);
    Draw();
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(DrawListTest, MasksClipAndDropWhatLiesOutside) {
    GameObject* viewport = Box("Viewport", nullptr, {0, 0}, {400, 200});
    viewport->AddComponent<RectMask2D>();
    Img("Inside", viewport, {0, 0}, {100, 100}, {1, 0, 0, 1});
    Img("Outside", viewport, {600, 0}, {100, 100}, {0, 1, 0, 1});
    Img("After", nullptr, {0, 400}, {100, 100}, {0, 0, 1, 1});
    Draw();
    std::vector<const UIVertex*> q = Quads();
    ASSERT_EQ(q.size(), 3u);  // viewport, inside, after
    // The viewport's own image is clipped too and shares a command with Inside. The change of clip
    // state starts the second command, although the quads all use the same texture.
    ASSERT_EQ(list.commands.size(), 2u);
    const UIDrawCommand& clipped = list.commands[0];
    EXPECT_TRUE(clipped.clip);
    EXPECT_NEAR(clipped.clipRect.x, 270 - 150, 1e-3f);
    EXPECT_NEAR(clipped.clipRect.width, 300, 1e-3f);
    EXPECT_NEAR(clipped.clipRect.height, 150, 1e-3f);
    EXPECT_FALSE(list.commands[1].clip);
}

TEST_F(DrawListTest, PressedTintAndHiddenCheckMarks) {
    int clicks = 0;
    Button* b = MakeButton("B", nullptr, {0, 0}, {200, 100}, &clicks);
    b->gameObject()->GetComponent<Image>()->SetColor({0.2f, 0.8f, 0.2f, 1});
    // The press is left held so that the pressed tint is still on the button when the list is
    // built; the tint multiplies the image's own colour.
    Press(CenterOf(b->gameObject()));
    Draw();
    ASSERT_FALSE(list.vertices.empty());
    EXPECT_NEAR(list.vertices[0].color.g, 0.8f * 0.78f, 1e-5f);

    GameObject* tg = Box("Toggle", nullptr, {0, 300}, {100, 100});
    Toggle* t = tg->AddComponent<Toggle>();
    Image* mark = Img("Check", tg, {0, 0}, {50, 50}, {0, 0, 0, 1});
    t->SetGraphic(mark);
    // The comma expression draws first and then reads the size. The toggle's box is in both
    // counts, so the four extra vertices later are the check mark alone.
    const size_t withOff = (Draw(), list.vertices.size());
    t->SetIsOn(true);
    Draw();
    EXPECT_EQ(list.vertices.size(), withOff + 4);
}

class SpriteTest : public DrawListTest {
protected:
    void SetUp() override {
        DrawListTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("cupdrop_ui_sprites_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "sprite");
        std::vector<unsigned char> px(64 * 32 * 4, 255);
        // The last argument is the length of a row in bytes. If this assertion fails, the test
        // body is skipped but TearDown still runs and removes the folder.
        ASSERT_TRUE(stbi_write_png((root / "sprite/coin.png").string().c_str(), 64, 32, 4, px.data(), 64 * 4));
        SpriteLibrary::SetAssetRoot(root);
    }
    void TearDown() override {
        std::filesystem::remove_all(root);
        DrawListTest::TearDown();
    }
    std::filesystem::path root;
};

TEST_F(SpriteTest, SpritesGiveTheirTextureNativeSizeAndAspect) {
    Image* img = Img("Coin", nullptr, {0, 0}, {100, 100}, {1, 1, 1, 1});
    img->SetSprite("sprite/coin");
    ASSERT_NE(img->spriteInfo(), nullptr);
    EXPECT_EQ(img->spriteInfo()->pixelSize, (Vector2{64, 32}));
    img->SetPreserveAspect(true);
    Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, UITextureKind::Asset);
    EXPECT_EQ(list.commands[0].assetPath, "sprite/coin");
    const UIVertex* v = list.vertices.data();
    // The 100-unit box is 75 pixels wide at this scale. A 64×32 picture is twice as wide as it is
    // high, so it fills the width and gets 37.5 pixels of height.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 75, 1e-3f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, 37.5f, 1e-3f);
    EXPECT_EQ(v[1].uv, (Vector2{0, 0}));  // top-left corner samples the first row
    EXPECT_EQ(v[3].uv, (Vector2{1, 1}));

    // One texture pixel becomes one layout unit, whatever the canvas scale.
    img->SetNativeSize();
    EXPECT_EQ(static_cast<RectTransform*>(img->transform())->sizeDelta(), (Vector2{64, 32}));

    // A filled sprite shows the same share of its picture.
    img->SetPreserveAspect(false);
    // Texture rows count down from the top, so the bottom quarter of the picture spans v from 1 up
    // to 1 - 0.25 = 0.75.
    img->SetType(Image::ImageType::Filled);
    img->SetFillMethod(Image::FillMethod::Vertical);
    img->SetFillAmount(0.25f);
    Draw();
    EXPECT_EQ(list.vertices[0].uv, (Vector2{0, 1}));     // bottom-left samples the last row
    EXPECT_EQ(list.vertices[1].uv, (Vector2{0, 0.75f}));  // the fill's top edge, a quarter up
    // Back to the whole picture before the batching check.
    img->SetType(Image::ImageType::Simple);

    // Two images of the same sprite share one command.
    Img("Coin2", nullptr, {0, 200}, {50, 50}, {1, 1, 1, 1})->SetSprite("sprite/coin");
    Draw();
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.vertices.size(), 8u);
}

TEST_F(SpriteTest, AMissingSpriteIsLoggedOnceAndDrawsPlain) {
    Log::Init(true);
    // Lines captured earlier must not count towards the errors below.
    Log::ClearCaptured();
    Image* img = Img("Pic", nullptr, {0, 0}, {100, 100}, {1, 1, 1, 1});
    img->SetSprite("Image/Model/nothing");
    RawImage* raw = CreateUIObject(scene(), "Raw", canvasObject)->AddComponent<RawImage>();
    raw->SetTexture("../outside");
    // Two builds and a native-size request give the same missing names several chances to be
    // reported again.
    Draw();
    Draw();
    img->SetNativeSize();
    // Both draw as plain quads: from the atlas's white block, in one batch.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, UITextureKind::GlyphPage);
    EXPECT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[0].uv, list.glyphs->WhiteUV(static_cast<size_t>(list.commands[0].glyphPage)));
    // Only lines that begin with "error" count. One for the sprite and one for the raw image make
    // two, however often they were looked up.
    int errors = 0;
    for (const std::string& line : Log::TakeCaptured())
        if (line.rfind("error", 0) == 0) ++errors;
    EXPECT_EQ(errors, 2);
}

}  // namespace
