/*
 * Checks how a RectTransform turns anchors, pivot, size delta and anchored position into a
 * rectangle and screen corners. The fixture places a panel on the canvas, and Child builds a
 * rectangle under it from one row of the case table. One test walks the whole table; others take
 * single rows and then resize the parent, write positions directly, change offsets, rotate and
 * scale, or copy the object. The window has one pixel per layout unit, so expected corners can be
 * worked out by adding offsets to the panel's edges.
 */
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using uitest::UIFixture;

namespace {

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    // The rectangle is measured from the pivot, so its corner is minus the pivot times the size: a
    // 100×50 box with a centred pivot starts at (-50, -25).
    Rect expectLocal;
    Vector2 expectWorldBottomLeft;  // 720×1280 window: one layout unit per pixel
};

class RectTransformTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // A 400×300 panel in the middle of the 720×1280 canvas: its rectangle
        // runs from (160, 490) to (560, 790) on the screen.
        parent = CreateUIObject(scene(), "Panel", canvasObject);
        parentRt()->SetSizeDelta({400, 300});
    }
    RectTransform* parentRt() { return static_cast<RectTransform*>(parent->transform()); }
    RectTransform* Child(const RectCase& c) {
        GameObject* g = CreateUIObject(scene(), c.name, parent);
        auto* rt = static_cast<RectTransform*>(g->transform());
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        // Comes last, once the anchors and pivot it is measured between are in place.
        rt->SetAnchoredPosition(c.anchoredPosition);
        return rt;
    }
    GameObject* parent = nullptr;
};

// Size is the anchor span times the parent's size plus the size delta. For middleColumn that is
// 0.5 × 400 = 200 wide, starting at 160 + 0.25 × 400 + 5 = 265. Other tests pick rows by index (0,
// 1, 2 and 4), so new rows belong at the end.
const RectCase kCases[] = {
    {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}, {310, 615}},
    {"bottomLeft", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {0, 0, 100, 50}, {170, 510}},
    {"topRight", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {-100, -50, 100, 50}, {450, 720}},
    {"stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {-200, -150, 400, 300}, {160, 490}},
    {"stretchInset", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -40}, {0, 0}, {-190, -130, 380, 260}, {170, 510}},
    {"topBar", {0, 1}, {1, 1}, {.5f, 1}, {0, 80}, {0, 0}, {-200, -80, 400, 80}, {160, 710}},
    {"middleColumn", {.25f, 0}, {.75f, 1}, {0, 0}, {0, 0}, {5, 5}, {0, 0, 200, 300}, {265, 495}},
};

TEST_F(RectTransformTest, RectAndCornersFollowAnchorsPivotAndSize) {
    for (const RectCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Child(c);
        Rect r = rt->rect();
        EXPECT_FLOAT_EQ(r.x, c.expectLocal.x);
        EXPECT_FLOAT_EQ(r.y, c.expectLocal.y);
        EXPECT_FLOAT_EQ(r.width, c.expectLocal.width);
        EXPECT_FLOAT_EQ(r.height, c.expectLocal.height);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.expectWorldBottomLeft.x, 1e-3f);
        EXPECT_NEAR(corners[0].y, c.expectWorldBottomLeft.y, 1e-3f);
        EXPECT_NEAR(corners[2].x - corners[0].x, c.expectLocal.width, 1e-3f);
        EXPECT_NEAR(corners[2].y - corners[0].y, c.expectLocal.height, 1e-3f);
        EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
    }
}

TEST_F(RectTransformTest, ChildKeepsItsAnchoredPlaceWhenTheParentResizes) {
    RectTransform* topRight = Child(kCases[2]);
    RectTransform* stretch = Child(kCases[4]);
    parentRt()->SetSizeDelta({600, 500});  // now (60, 390) to (660, 890)
    Vector3 c[4];
    topRight->GetWorldCorners(c);
    // The child's own top-right corner stays 10 left of and 20 below the panel's: 660 - 10 = 650
    // and 890 - 20 = 870.
    EXPECT_NEAR(c[2].x, 650, 1e-3f);
    EXPECT_NEAR(c[2].y, 870, 1e-3f);
    EXPECT_EQ(topRight->anchoredPosition(), (Vector2{-10, -20}));
    stretch->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 70, 1e-3f);
    EXPECT_NEAR(c[0].y, 410, 1e-3f);
    EXPECT_NEAR(c[2].x, 650, 1e-3f);
    EXPECT_NEAR(c[2].y, 870, 1e-3f);
}

TEST_F(RectTransformTest, DirectPositionWritesAreReadBackAsAnchoredPosition) {
    RectTransform* rt = Child(kCases[1]);  // anchored at the panel's bottom-left (-200, -150)
    // Local positions count from the panel's pivot at its centre, anchored ones from its
    // bottom-left corner, so -100 - (-200) gives 100.
    rt->SetLocalPosition({-100, -50, 0});
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{100, 100}));
    // A world move (what a position tween does) lands where it was sent.
    rt->SetPosition({300, 600, 0});
    EXPECT_NEAR(rt->anchoredPosition().x, 300 - 160, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 600 - 490, 1e-3f);
    // And that anchored position is kept through a parent resize.
    parentRt()->SetSizeDelta({200, 100});
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The smaller panel has its corner at (260, 590). The child's pivot is its own bottom-left
    // corner, so c[0] is that corner plus the kept offset of (140, 110).
    EXPECT_NEAR(c[0].x, 260 + 140, 1e-3f);
    EXPECT_NEAR(c[0].y, 590 + 110, 1e-3f);
}

TEST_F(RectTransformTest, OffsetsAndSizeAlongAnAxis) {
    RectTransform* rt = Child(kCases[4]);  // stretched, inset 10 / 20 each side
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-10, -20}));
    // Moving one offset leaves the opposite edge alone. Only the insets of 10 and 20 on the far
    // sides remain, so the size is 400 - 10 by 300 - 20.
    rt->SetOffsetMin({0, 0});
    EXPECT_EQ(rt->offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-10, -20}));
    EXPECT_FLOAT_EQ(rt->rect().width, 390);
    EXPECT_FLOAT_EQ(rt->rect().height, 280);
    // The anchors stay stretched, so a width of 250 in a 400-unit parent means a size delta of 250
    // - 400 = -150.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_FLOAT_EQ(rt->rect().width, 250);
}

TEST_F(RectTransformTest, ScreenPointsMapIntoTheRectangleThroughRotationAndScale) {
    RectTransform* rt = Child(kCases[0]);
    rt->SetLocalEulerAngles({0, 0, 90});
    rt->SetLocalScale({2, 2, 1});
    Vector2 local;
    // Local +x now points up the screen, two pixels per unit.
    ASSERT_TRUE(rt->ScreenToLocal({360, 640 + 40}, local));
    EXPECT_NEAR(local.x, 20, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // A scale of zero cannot be inverted, so the call has to report failure instead of giving a
    // point.
    rt->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(rt->ScreenToLocal({360, 640}, local));
}

TEST_F(RectTransformTest, InstantiateKeepsTheLayoutUnderTheNewParent) {
    RectTransform* src = Child(kCases[2]);
    GameObject* other = CreateUIObject(scene(), "Other", canvasObject);
    auto* otherRt = static_cast<RectTransform*>(other->transform());
    otherRt->SetSizeDelta({200, 200});
    otherRt->SetAnchoredPosition({-100, 0});  // (160, 540) to (360, 740)
    GameObject* copy = scene().Instantiate(src->gameObject(), other);
    // A dynamic cast shows that the copy really has a RectTransform; a static cast would hide a
    // plain transform.
    auto* rt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin(), (Vector2{1, 1}));
    EXPECT_EQ(rt->pivot(), (Vector2{1, 1}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{100, 50}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-10, -20}));
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The anchors now refer to the new parent, whose top-right corner is (360, 740); less 10 and
    // 20 this gives (350, 720).
    EXPECT_NEAR(c[2].x, 350, 1e-3f);
    EXPECT_NEAR(c[2].y, 720, 1e-3f);
}

}  // namespace
