// Drawing through the offscreen video driver: pixels of small scenes, the UI
// list, textures, screenshots against a checked-in picture, and the same frame
// on desktop GL. (The real window is tested with the game, in tests/app.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../TestFolder.h"
#include "FixedScene.h"
#include "engine/core/Log.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/GlyphAtlas.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Taken from the path the compiler was given for this source file, so the golden picture is read
// and rewritten in the source tree, next to the test, not in the build folder.
const fs::path kSourceDir = fs::path(__FILE__).parent_path();
const fs::path kGolden = kSourceDir / "golden" / "fixed_scene.png";

// Largest difference over red, green and blue; alpha is not compared. For example (10, 20, 30)
// against (12, 15, 30) gives 5.
int Diff(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])));
    return d;
}

// Pixels differing by more than `tolerance` in any channel.
int CountDiffering(const Bitmap& a, const Bitmap& b, int tolerance) {
    // -1 lies outside the range of a real count, so a caller can tell a size mismatch from zero
    // differing pixels. An upper limit alone does not catch it, which is why the golden test also
    // checks for a count of at least 0.
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (Diff(a.Pixel(x, y), b.Pixel(x, y)) > tolerance) ++n;
    return n;
}

// Takes y from the bottom, as the UI rectangles do, while bitmap rows run from the top: in a
// picture 100 high, y 0 reads row 99. Channels are rounded, so 0.5 becomes 128, and the default
// tolerance of 2 absorbs rounding and blending differences.
void ExpectColor(const Bitmap& img, int x, int yFromBottom, Color c, int tolerance = 2) {
    const uint8_t* p = img.Pixel(x, img.height - 1 - yFromBottom);
    uint8_t want[3] = {static_cast<uint8_t>(std::lround(c.r * 255)), static_cast<uint8_t>(std::lround(c.g * 255)),
                       static_cast<uint8_t>(std::lround(c.b * 255))};
    EXPECT_LE(Diff(p, want), tolerance) << "at (" << x << ", " << yFromBottom << "): got " << int(p[0]) << ","
                                        << int(p[1]) << "," << int(p[2]) << " want " << int(want[0]) << ","
                                        << int(want[1]) << "," << int(want[2]);
}

}  // namespace

// One window and GL context serve the whole suite, while each test gets its own scene, folder and
// renderer, because gtest builds a new fixture object per test. Tests fill the scene with
// AddCamera and AddMesh, then call Frame to draw it and read the pixels back.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::Init(true);
        window = new Window();
        WindowOptions o;
        o.width = rendertest::kFixedWidth;
        o.height = rendertest::kFixedHeight;
        o.offscreen = true;
        ASSERT_TRUE(window->Open(o)) << "no offscreen GL context: " << window->failure();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    // The shared window is checked here too, so a test stops before it builds a renderer on a
    // window that did not open. The renderer gets this test's own folder as its asset root, so no
    // test sees another's textures.
    void SetUp() override {
        ASSERT_TRUE(window && window->isOpen());
        RendererOptions ro;
        ro.assetRoot = TempDir();
        renderer = std::make_unique<Renderer>(*window, ro);
        ASSERT_TRUE(renderer->ok());
        Scene::SetActive(&scene);
    }
    // The order matters: objects go while the scene is still active and the renderer still exists,
    // then the active pointer is cleared before the scene member is destroyed. The renderer goes
    // last, while the shared window is still open.
    void TearDown() override {
        scene.DestroyAll();
        Scene::SetActive(nullptr);
        renderer.reset();
    }
    // Reads the frame back without presenting it. The check is an EXPECT because gtest's ASSERT
    // macros return without a value and cannot be used in a function that returns one.
    Bitmap Frame(const UIDrawList* ui = nullptr) {
        renderer->Render(&scene, ui);
        Bitmap img;
        EXPECT_TRUE(renderer->ReadPixels(img));
        return img;
    }
    // Only the position is set, so the camera keeps its default rotation and looks along +z. From
    // the default z of -5, things at the origin are in the middle of the picture.
    Camera* AddCamera(Color bg, Vector3 pos = {0, 0, -5}) {
        GameObject* g = scene.CreateGameObject("Camera");
        auto* c = g->AddComponent<Camera>();
        c->backgroundColor = bg;
        g->transform()->SetPosition(pos);
        return c;
    }
    // The returned renderer is for further changes to the material or transform; the scene keeps
    // the object until TearDown. Pass unlit when a test compares exact colours, since a lit mesh
    // depends on the light as well.
    MeshRenderer* AddMesh(MeshShape shape, Color c, Vector3 pos, bool unlit = false) {
        GameObject* g = scene.CreateGameObject("Mesh");
        g->AddComponent<MeshFilter>()->SetShape(shape);
        auto* r = g->AddComponent<MeshRenderer>();
        r->material().color = c;
        r->material().unlit = unlit;
        g->transform()->SetPosition(pos);
        return r;
    }

    // The renderer's asset folder, and where pictures are written.
    fs::path TempDir() const { return folder.path(); }

    static Window* window;
    enginetest::TestFolder folder{"cupdrop-render-"};
    std::unique_ptr<Renderer> renderer;
    Scene scene{"Render", true};
};
Window* RenderTest::window = nullptr;

TEST_F(RenderTest, ClearColourAtTheCornersAndALitMeshInTheMiddle) {
    const Color bg = Color::FromHex(0x336699);
    AddCamera(bg);
    const Color red{0.9f, 0.2f, 0.2f};
    AddMesh(MeshShape::Sphere, red, {0, 0, 0});
    Bitmap img = Frame();
    ASSERT_EQ(img.width, rendertest::kFixedWidth);
    ASSERT_EQ(img.height, rendertest::kFixedHeight);
    ExpectColor(img, 0, 0, bg);
    ExpectColor(img, img.width - 1, img.height - 1, bg);
    const uint8_t* mid = img.Pixel(img.width / 2, img.height / 2);
    // Lit red: red dominates, and the light adds to the plain ambient.
    EXPECT_GT(mid[0], 150);
    // The material has 0.2 green and blue against 0.9 red, under a quarter, so a limit of half
    // leaves room for what the lighting does to the ratio.
    EXPECT_LT(mid[1], mid[0] / 2);
    EXPECT_LT(mid[2], mid[0] / 2);
    EXPECT_EQ(renderer->stats().meshesDrawn, 1);

    // The same frame through a PNG file and back.
    fs::path png = TempDir() / "smoke.png";
    // Taken without a new Render, so it must hold the very pixels Frame returned. PNG is lossless,
    // hence the tolerance of 0 below.
    ASSERT_TRUE(renderer->Screenshot(png.string()));
    std::optional<Bitmap> back = Bitmap::Load(png.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(CountDiffering(*back, img, 0), 0);
}

// SetUp changes only the asset root, so a default RendererOptions has the same background as the
// renderer under test.
TEST_F(RenderTest, NoCameraClearsToTheRendererBackground) {
    Bitmap img = Frame();
    ExpectColor(img, 5, 5, RendererOptions{}.background);
}

TEST_F(RenderTest, OutwardFacesAreTheOnesDrawn) {
    // From inside a sphere every face points away: culling leaves the clear colour.
    const Color bg{0.1f, 0.1f, 0.1f};
    AddCamera(bg, {0, 0, 0});
    MeshRenderer* r = AddMesh(MeshShape::Sphere, {1, 1, 1}, {0, 0, 0}, true);
    r->transform()->SetLocalScale({10, 10, 10});
    ExpectColor(Frame(), 60, 80, bg);
    // Double-sided shows its inside.
    r->material().doubleSided = true;
    ExpectColor(Frame(), 60, 80, {1, 1, 1});
}

TEST_F(RenderTest, UnlitColourIsExactAndTexturesScroll) {
    AddCamera({0, 0, 0});
    // Left half red, right half blue.
    Bitmap tex;
    tex.width = 8;
    tex.height = 1;
    // Builds one row of eight RGBA texels: x 0 to 3 red, x 4 to 7 blue, all opaque.
    for (int x = 0; x < 8; ++x) tex.rgba.insert(tex.rgba.end(), {uint8_t(x < 4 ? 255 : 0), 0, uint8_t(x < 4 ? 0 : 255), 255});
    renderer->RegisterTexture("Image/halves", tex);
    MeshRenderer* r = AddMesh(MeshShape::Box, {1, 1, 1}, {0, 0, 0}, true);
    r->transform()->SetLocalScale({6, 6, 0.1f});
    r->material().texture = "Image/halves";
    Bitmap img = Frame();
    ExpectColor(img, 30, 80, {1, 0, 0});  // the box's front face: u grows to the right on screen
    ExpectColor(img, 90, 80, {0, 0, 1});
    // Half a texture width swaps the halves: a point at u 0.25 now samples 0.75, which is blue,
    // and one at 0.75 samples 1.25, which must wrap round to 0.25, red. With clamping instead of
    // repeating, the right side would stay blue.
    r->material().SetTextureOffset("_MainTex", {0.5f, 0});
    img = Frame();
    ExpectColor(img, 30, 80, {0, 0, 1});
    ExpectColor(img, 90, 80, {1, 0, 0});
    // With no texture name the material colour must stand alone again, with nothing left over from
    // the texture drawn before.
    r->material().texture.clear();
    r->material().color = Color::FromHex(0xFFD166);
    ExpectColor(Frame(), 60, 80, Color::FromHex(0xFFD166), 1);
}

TEST_F(RenderTest, TexturesFromTheAssetFolderAndAMissingOne) {
    AddCamera({0, 0, 0});
    Bitmap green;
    green.width = green.height = 4;
    green.rgba.assign(4 * 4 * 4, 0);
    // Steps one RGBA texel at a time and sets bytes 1 and 3, green and alpha; red and blue keep
    // the 0 from assign.
    for (size_t i = 0; i < green.rgba.size(); i += 4) green.rgba[i + 1] = green.rgba[i + 3] = 255;
    fs::create_directories(TempDir() / "Image");
    ASSERT_TRUE(green.SavePng((TempDir() / "Image" / "green.png").string()));
    MeshRenderer* r = AddMesh(MeshShape::Box, {1, 1, 1}, {0, 0, 0}, true);
    r->transform()->SetLocalScale({6, 6, 0.1f});
    r->material().texture = "Image/green";  // the extension is found
    ExpectColor(Frame(), 60, 80, {0, 1, 0});
    // Throws away lines captured so far, so the count below covers only the missing texture.
    Log::TakeCaptured();
    r->material().texture = "Image/nothing.png";
    ExpectColor(Frame(), 60, 80, {1, 1, 1});  // drawn plain, logged once
    // A second frame with the same missing texture, to show that the failure is remembered and not
    // logged for every frame.
    Frame();
    int errors = 0;
    for (const std::string& line : Log::TakeCaptured())
        if (line.find("cannot read texture") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

// The glass is added before the wall although it is nearer the camera, so drawing in the order of
// creation would let the wall hide it or be hidden wrongly.
TEST_F(RenderTest, TransparentBlendsOverOpaqueWhateverTheOrder) {
    AddCamera({0, 0, 0});
    MeshRenderer* glass = AddMesh(MeshShape::Box, {0, 0, 1, 0.5f}, {0, 0, -1}, true);
    glass->material().transparent = true;
    glass->transform()->SetLocalScale({6, 6, 0.1f});
    MeshRenderer* wall = AddMesh(MeshShape::Box, {1, 0, 0}, {0, 0, 1}, true);
    wall->transform()->SetLocalScale({6, 6, 0.1f});
    // Half blue over red: 0.5 * (0, 0, 1) + 0.5 * (1, 0, 0).
    ExpectColor(Frame(), 60, 80, {0.5f, 0, 0.5f});
    // Two glasses: back to front, whichever was added first.
    MeshRenderer* front = AddMesh(MeshShape::Box, {0, 1, 0, 0.5f}, {0, 0, -2}, true);
    front->material().transparent = true;
    front->transform()->SetLocalScale({6, 6, 0.1f});
    // The green glass at z -2 is nearest, so it blends last: 0.5 * (0, 1, 0) + 0.5 * (0.5, 0,
    // 0.5). Had the blue one been blended last, the result would be (0.25, 0.25, 0.5).
    ExpectColor(Frame(), 60, 80, {0.25f, 0.5f, 0.25f});
}

TEST_F(RenderTest, CullingSkipsWhatNoCameraSeesAndWhatItsMaskLeavesOut) {
    Camera* cam = AddCamera({0, 0, 0});
    AddMesh(MeshShape::Sphere, {1, 1, 1}, {0, 0, -10});  // behind the camera
    MeshRenderer* layered = AddMesh(MeshShape::Sphere, {1, 1, 1}, {0, 0, 0}, true);
    layered->gameObject()->SetLayer(5);
    Frame();
    // The sphere at z -10 is behind the camera at z -5 and counts as culled; the one at the origin
    // is drawn, since the default mask includes layer 5.
    EXPECT_EQ(renderer->stats().meshesCulled, 1);
    EXPECT_EQ(renderer->stats().meshesDrawn, 1);
    // Clears bit 5 alone, so the camera still sees the other layers. The drawn count then falls to
    // 0, which also shows that the counters start afresh with each frame.
    cam->cullingMask = ~(1 << 5);
    ExpectColor(Frame(), 60, 80, {0, 0, 0});
    EXPECT_EQ(renderer->stats().meshesDrawn, 0);
}

TEST_F(RenderTest, CamerasDrawByDepthAndClearAsTheySay) {
    Camera* back = AddCamera({0.2f, 0.2f, 0.2f});
    back->depth = 0;
    // Small enough to leave the corner at (2, 2) free, so that pixel shows which clear took effect
    // while the middle shows the box.
    AddMesh(MeshShape::Box, {1, 0, 0}, {0, 0, 0}, true)->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    Camera* over = AddCamera({0, 1, 0}, {0, 0, -5});
    over->depth = 1;
    over->clearFlags = CameraClearFlags::Depth;  // keeps the colour below
    Bitmap img = Frame();
    ExpectColor(img, 2, 2, {0.2f, 0.2f, 0.2f});
    ExpectColor(img, 60, 80, {1, 0, 0});
    EXPECT_EQ(renderer->stats().cameras, 2);
    over->clearFlags = CameraClearFlags::SolidColor;
    // If this camera still drew last, its solid clear would turn the corner green; grey shows that
    // the order follows depth and not the order of creation.
    over->depth = -1;  // now drawn first, then covered by the other
    ExpectColor(Frame(), 2, 2, {0.2f, 0.2f, 0.2f});
}

// Rectangles are x, y, width and height with y from the bottom, so the numbers in the quads and in
// the checks can be compared directly.
TEST_F(RenderTest, UIRoundedShapesClipsAndStraightAlpha) {
    const Color bg{0, 0, 0};
    AddCamera(bg);
    UIDrawList ui;
    const Color white{1, 1, 1};
    // The corner arc of radius 20 is centred at (30, 30). The point (11, 11) is about 26.9 away
    // from it and is cut off, while (40, 11) lies past the arc on the straight bottom edge.
    rendertest::AddQuad(ui, {10, 10, 100, 60}, white, 20);  // rounded
    Rect clip{0, 100, 60, 60};
    // The quad reaches x 120 but the clip ends at x 60, so (65, 105) is inside the quad and still
    // must show the background.
    rendertest::AddQuad(ui, {0, 100, 120, 60}, {0, 1, 0}, -1, UITextureKind::None, {}, -1, &clip);
    // With straight alpha the colour is scaled by 0.5 while blending, which gives red 0.5 over
    // black. Treated as premultiplied, it would come out as full red.
    rendertest::AddQuad(ui, {70, 120, 40, 30}, {1, 0, 0, 0.5f});  // straight alpha over black
    Bitmap img = Frame(&ui);
    ExpectColor(img, 60, 40, white);  // inside
    ExpectColor(img, 11, 11, bg);     // the rounded corner is cut away
    ExpectColor(img, 40, 11, white);  // the straight edge is not
    ExpectColor(img, 30, 130, {0, 1, 0});
    ExpectColor(img, 65, 105, bg);  // outside the clip rectangle
    ExpectColor(img, 90, 135, {0.5f, 0, 0});
    EXPECT_EQ(renderer->stats().uiCommands, 3);
}

// A celebration marked overUI shows over a full-screen panel; an ordinary one
// stays behind it.
TEST_F(RenderTest, ParticlesOverTheUIDrawAfterItAndOthersStayBehind) {
    AddCamera({0, 0, 0});
    // Created inactive so that every setting below is in place before the component wakes up;
    // playOnAwake is off and Play is called by hand.
    GameObject* g = scene.CreateInactiveGameObject("Burst");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->style = ParticleStyle::Sparkles;
    ps->playOnAwake = false;
    ps->burstCount = 40;
    // No speed, gravity or emitter radius keeps the whole burst at the origin, which the camera
    // shows at the middle pixel. The lifetime of 10 s far outlasts the 0.05 s simulated.
    ps->speed = {0, 0};
    ps->gravity = 0;
    ps->emitterRadius = 0;
    ps->size = {0.6f, 0.6f};
    ps->lifetime = {10, 10};
    ps->colors = {Color{1, 1, 1, 1}};
    g->SetActive(true);
    ps->Play();
    // No frame loop runs here, so the particles are advanced by hand.
    ps->Simulate(0.05f);
    const Color panel{0.2f, 0.3f, 0.8f};
    UIDrawList ui;
    rendertest::AddQuad(ui, {0, 0, static_cast<float>(rendertest::kFixedWidth), static_cast<float>(rendertest::kFixedHeight)},
                        panel);
    const int cx = rendertest::kFixedWidth / 2, cy = rendertest::kFixedHeight / 2;
    for (bool over : {false, true}) {
        ps->overUI = over;
        Bitmap img = Frame(&ui);
        const uint8_t* p = img.Pixel(cx, img.height - 1 - cy);
        const int brightest = std::max({int(p[0]), int(p[1]), int(p[2])});
        if (over) {
            // The panel's brightest channel is 0.8 * 255 = 204, so a value over 230 can only come
            // from the particles.
            EXPECT_GT(brightest, 230) << "the burst is drawn over the panel: " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        } else {
            ExpectColor(img, cx, cy, panel);
        }
        ExpectColor(img, 2, 2, panel);  // the rest of the panel is untouched either way
    }
}

TEST_F(RenderTest, GlyphPagesUploadAndFollowChanges) {
    AddCamera({0, 0, 0});
    GlyphAtlas atlas(64);
    GlyphAtlas::Slot s = atlas.Allocate(8, 8);
    ASSERT_EQ(s.page, 0);
    // Rows of a slot are Stride texels apart, not 8, because the slot is a window into a larger
    // page.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas.Texels(s)[y * atlas.Stride(s) + x] = 255;
    // Must follow the writes: it tells the atlas which texels changed, and the renderer relies on
    // that to upload the page again.
    atlas.MarkWritten(s, 8, 8);
    UIDrawList ui;
    ui.glyphs = &atlas;
    rendertest::AddQuad(ui, {40, 60, 40, 40}, {1, 1, 0}, -1, UITextureKind::GlyphPage, {}, 0);
    // Sample the middle of the glyph's texels over the whole quad.
    float u0 = (s.x + 2) / 64.0f, u1 = (s.x + 6) / 64.0f, v0 = (s.y + 2) / 64.0f, v1 = (s.y + 6) / 64.0f;
    // The list holds a single quad, so vertices 0 to 3 are its corners. Their texture coordinates
    // cover texels 2 to 6 of the 8, which keeps filtering away from the empty texels around the
    // glyph.
    auto& v = ui.vertices;
    v[0].uv = {u0, v1};
    v[1].uv = {u1, v1};
    v[2].uv = {u1, v0};
    v[3].uv = {u0, v0};
    ExpectColor(Frame(&ui), 60, 80, {1, 1, 0});
    // The atlas changes: the next frame sees it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas.Texels(s)[y * atlas.Stride(s) + x] = 0;
    atlas.MarkWritten(s, 8, 8);
    // Zero coverage makes the quad invisible, so the camera's black shows through. A page left
    // over from the previous frame would still give yellow.
    ExpectColor(Frame(&ui), 60, 80, {0, 0, 0});
}

TEST_F(RenderTest, MeshesChangedByCodeAreUploadedAgain) {
    AddCamera({0, 0, 0});
    GameObject* g = scene.CreateGameObject("Custom");
    auto* f = g->AddComponent<MeshFilter>();
    // The test keeps its own shared pointer so that it can change the mesh after the filter has
    // it.
    auto mesh = std::make_shared<Mesh>(Mesh::Box({6, 6, 0.1f}));
    mesh->colors.assign(mesh->vertexCount(), Color{0, 1, 1, 1});
    mesh->MarkChanged();
    f->SetMesh(mesh);
    auto* r = g->AddComponent<MeshRenderer>();
    r->material().unlit = true;
    ExpectColor(Frame(), 60, 80, {0, 1, 1});  // vertex colours multiply the material
    // The vertex count stays the same and only the contents differ, so the renderer cannot go by
    // size to notice the change; MarkChanged announces it.
    mesh->colors.assign(mesh->vertexCount(), Color{1, 0, 1, 1});
    mesh->MarkChanged();
    ExpectColor(Frame(), 60, 80, {1, 0, 1});
}

TEST_F(RenderTest, FixedSceneMatchesTheGoldenPicture) {
    rendertest::BuildFixedScene(scene);
    UIDrawList ui;
    rendertest::BuildFixedUI(ui);
    Bitmap img = Frame(&ui);
    // Setting the variable to any value, even an empty one, rewrites the picture. The test then
    // reports itself as skipped, since a frame compared with itself would prove nothing.
    if (std::getenv("CUPDROP_UPDATE_GOLDEN")) {
        fs::create_directories(kGolden.parent_path());
        ASSERT_TRUE(img.SavePng(kGolden.string()));
        GTEST_SKIP() << "golden picture written to " << kGolden;
    }
    std::optional<Bitmap> golden = Bitmap::Load(kGolden.string());
    ASSERT_TRUE(golden) << kGolden << " is missing (run with CUPDROP_UPDATE_GOLDEN=1 to make it)";
    // Exact on the same Mesa; a few slightly different edge pixels are allowed
    // so another software rasteriser build does not fail the suite.
    int differing = CountDiffering(img, *golden, 3);
    EXPECT_GE(differing, 0) << "size differs";
    // One pixel in 200 may differ: a frame of 200 by 100 would allow 100 of them.
    EXPECT_LE(differing, img.width * img.height / 200) << "pixels differ from the golden picture";
    // Runs for even one differing pixel, also when the test passes.
    if (differing != 0) img.SavePng((TempDir() / "fixed_scene_actual.png").string());
}

// ---------------------------------------------------------------- other contexts

namespace {
fs::path FixtureExe() { return fs::path(CUPDROP_TEST_BIN_DIR) / "tests" / "engine" / "render" / "render_fixture"; }

}  // namespace

// Each picture comes from its own run of render_fixture, so the two kinds of context never share a
// process. That is also why this test does without the RenderTest fixture and its window.
TEST(RenderContextsTest, DesktopGlDrawsTheSameScene) {
    enginetest::TestFolder folder("cupdrop-render-");
    const fs::path& dir = folder.path();
    fs::path es = dir / "es.png", desk = dir / "desktop.png";
    std::string exe = FixtureExe().string();
    // The first run must succeed. The single quotes keep paths with spaces in one piece for the
    // shell.
    ASSERT_EQ(std::system(("'" + exe + "' --out '" + es.string() + "' >/dev/null").c_str()), 0);
    // Here a non-zero exit code skips the test instead of failing it, because a machine may have
    // no desktop GL context to offer.
    int rc = std::system(("'" + exe + "' --desktop-gl --out '" + desk.string() + "' >/dev/null 2>&1").c_str());
    if (rc != 0) GTEST_SKIP() << "no desktop GL 3.3 core context here";
    std::optional<Bitmap> a = Bitmap::Load(es.string()), b = Bitmap::Load(desk.string());
    ASSERT_TRUE(a && b);
    EXPECT_LE(CountDiffering(*a, *b, 3), a->width * a->height / 200);
}
