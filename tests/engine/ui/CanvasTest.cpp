/*
 * Checks how a canvas scales its layout to the window, maps points to and from the screen, and
 * takes its place among other canvases. The scale table calls the static Canvas::ScaleFor without
 * a scene, while the fixture tests work on the live canvas, scene and event system that UIFixture
 * provides. They change the window size, sorting orders or hierarchy, then compare corners,
 * raycast hits or the list of root canvases. Later steps in a test build on the state left by
 * earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/ui/Canvas.h"

using namespace engine;
using uitest::UIFixture;

namespace {

struct ScaleCase {
    const char* name;
    Canvas::ScaleMode mode;
    float match;
    float width, height;
    float expectScale;
};

// The reference is 720×1280, so a 1280×720 window gives a width ratio of 1.7778 and a height ratio
// of 0.5625. Expand takes the smaller ratio, Shrink the larger, and match goes from the width
// ratio at 0 to the height ratio at 1. The two ratios multiply to 1, hence 1.0 for the blend; a
// plain average would give about 1.17.
TEST(CanvasScale, ModesAndWindowSizes) {
    const Vector2 ref{720, 1280};
    const ScaleCase cases[] = {
        {"phone, expand", Canvas::ScaleMode::Expand, 0, 540, 960, 0.75f},
        {"desktop landscape, expand fits the height", Canvas::ScaleMode::Expand, 0, 1280, 720, 0.5625f},
        {"tall phone, expand fits the width", Canvas::ScaleMode::Expand, 0, 1080, 2400, 1.5f},
        {"desktop landscape, shrink", Canvas::ScaleMode::Shrink, 0, 1280, 720, 1280.0f / 720.0f},
        {"match width", Canvas::ScaleMode::MatchWidthOrHeight, 0, 1280, 720, 1280.0f / 720.0f},
        {"match height", Canvas::ScaleMode::MatchWidthOrHeight, 1, 1280, 720, 0.5625f},
        // Halfway in log space: the geometric mean of the two ratios.
        {"match blend", Canvas::ScaleMode::MatchWidthOrHeight, 0.5f, 1280, 720, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Canvas::ScaleFor(ref, c.mode, c.match, c.width, c.height), c.expectScale, 1e-5f);
    }
}

class CanvasTest : public UIFixture {};

TEST_F(CanvasTest, PortraitLayoutStaysWholeAndAnchoredAtTwoWindowSizes) {
    // A 100-unit bar pinned to the top edge, a 600×200 panel in the middle.
    GameObject* bar = Box("TopBar", nullptr, {0, 0}, {0, 100});
    auto* barRt = static_cast<RectTransform*>(bar->transform());
    // With a width delta of 0 between the left and right anchors, the bar is exactly as wide as
    // the canvas. The pivot at y = 1 then hangs its 100 units below the top edge; a centred pivot
    // would leave half of it above the window.
    barRt->SetAnchors({0, 1}, {1, 1});
    barRt->SetPivot({0.5f, 1});
    GameObject* panel = Box("Panel", nullptr, {0, 0}, {600, 200});

    struct Window {
        int w, h;
        float scale;
    };
    for (Window win : {Window{540, 960, 0.75f}, Window{1280, 720, 0.5625f}}) {
        SCOPED_TRACE(win.w);
        // Resize first, then run a frame, then read. At 1280×720 the canvas becomes 1280 / 0.5625,
        // about 2275.6 units wide, and stays 1280 high.
        Screen::SetSize(win.w, win.h);
        Frame();
        EXPECT_NEAR(canvas->scaleFactor(), win.scale, 1e-5f);
        Vector2 size = canvas->size();
        EXPECT_NEAR(size.x, win.w / win.scale, 1e-2f);
        EXPECT_NEAR(size.y, win.h / win.scale, 1e-2f);
        // The whole reference area fits the window.
        EXPECT_GE(size.x, 720 - 1e-2f);
        EXPECT_GE(size.y, 1280 - 1e-2f);

        Vector3 c[4];
        // Corners run bottom-left, top-left, top-right, bottom-right.
        barRt->GetWorldCorners(c);
        EXPECT_NEAR(c[1].y, static_cast<float>(win.h), 1e-3f);
        EXPECT_NEAR(c[1].y - c[0].y, 100 * win.scale, 1e-3f);
        EXPECT_NEAR(c[0].x, 0, 1e-3f);
        EXPECT_NEAR(c[3].x, static_cast<float>(win.w), 1e-3f);

        Vector2 centre = CenterOf(panel);
        EXPECT_NEAR(centre.x, win.w * 0.5f, 1e-3f);
        EXPECT_NEAR(centre.y, win.h * 0.5f, 1e-3f);
        static_cast<RectTransform*>(panel->transform())->GetWorldCorners(c);
        EXPECT_NEAR(c[2].x - c[0].x, 600 * win.scale, 1e-3f);
    }
}

TEST_F(CanvasTest, CanvasAndScreenPointsMapBothWays) {
    Screen::SetSize(540, 960);
    Frame();
    // At scale 0.75, 720 units become 540 pixels, and 270 pixels become 360 units.
    Vector2 s = canvas->CanvasToScreen({720, 1280});
    EXPECT_NEAR(s.x, 540, 1e-3f);
    EXPECT_NEAR(s.y, 960, 1e-3f);
    Vector2 back = canvas->ScreenToCanvas({270, 96});
    EXPECT_NEAR(back.x, 360, 1e-3f);
    EXPECT_NEAR(back.y, 128, 1e-3f);
}

TEST_F(CanvasTest, HigherSortingOrderIsOnTopWhateverTheHierarchy) {
    GameObject* under = Box("Under", nullptr, {0, 0}, {200, 200});
    GameObject* second = CreateUIObject(scene(), "Canvas2");
    Canvas* c2 = second->AddComponent<Canvas>();
    GameObject* over = Box("Over", second, {0, 0}, {200, 200});
    Vector2 mid{360, 640};
    EXPECT_EQ(events->RaycastTop(mid), over);  // equal orders: later in the hierarchy wins
    // The next raycast must honour a changed sorting order without a frame in between.
    canvas->sortingOrder = 5;
    EXPECT_EQ(events->RaycastTop(mid), under);
    c2->sortingOrder = 6;
    EXPECT_EQ(events->RaycastTop(mid), over);
    std::vector<RaycastResult> hits = events->Raycast(mid);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, over);
    EXPECT_EQ(hits[1].gameObject, under);
    EXPECT_EQ(hits[0].sortingOrder, 6);
}

// The root canvases are found from the canvases themselves, not a walk of the
// scene; what they are and their order must be what such a walk would give.
TEST_F(CanvasTest, RootCanvasesAreTheOutermostEnabledOnesInSortingThenHierarchyOrder) {
    auto canvasOn = [&](const char* name, GameObject* parent) {
        return CreateUIObject(scene(), name, parent)->AddComponent<Canvas>();
    };
    // canvasObject (root 0) holds a nested canvas; later roots follow it.
    Canvas* nested = canvasOn("Nested", canvasObject);
    GameObject* holder = CreateUIObject(scene(), "Holder");
    // Neither Holder nor Mid has a canvas, so Deep counts as a root canvas although its object is
    // two levels down.
    Canvas* deep = canvasOn("Deep", CreateUIObject(scene(), "Mid", holder));
    Canvas* late = canvasOn("Late", nullptr);
    Canvas* hidden = canvasOn("Hidden", nullptr);
    hidden->gameObject()->SetActive(false);
    Scene other("Other", false);
    CreateUIObject(other, "Elsewhere")->AddComponent<Canvas>();

    using List = std::vector<Canvas*>;
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{canvas, deep, late})) << "hierarchy order, nested and inactive out";

    canvas->SetEnabled(false);
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{nested, deep, late})) << "a disabled outer canvas frees the inner";
    canvas->SetEnabled(true);

    late->sortingOrder = -1;
    deep->sortingOrder = 2;
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{late, canvas, deep}));

    // Two on one object: the last enabled one stands for it.
    Canvas* second = late->gameObject()->AddComponent<Canvas>();
    // The order must come from this canvas: 1 puts the object between canvas and deep, where
    // late's -1 would have kept it first.
    second->sortingOrder = 1;
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{canvas, second, deep}));

    holder->transform()->SetSiblingIndex(0);
    deep->sortingOrder = 0;
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{deep, canvas, second})) << "moved first among equals";

    // Deep goes with its ancestor and must be gone from the list at once.
    scene().DestroyImmediate(holder);
    EXPECT_EQ(Canvas::RootCanvases(scene()), (List{canvas, second}));
}

}  // namespace
