/*
 * Drives a horizontal scroll view with pointer input and checks where its content ends up. The
 * fixture puts 1200-wide content in a 400-wide view, which leaves 800 units to scroll, so the
 * content's x runs from 0 down to -800. Tests either set the normalized position directly or
 * press, move and release through helpers that run engine frames, then read the anchored x back. A
 * test that changes the movement type or inertia does so before its first press.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using uitest::UIFixture;

namespace {

// A 400×200 horizontal scroll view whose content is three 400-wide pages.
class ScrollRectTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        view = Box("Scroll", nullptr, {0, 0}, {400, 200});
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->vertical = false;
        GameObject* c = CreateUIObject(scene(), "Content", view);
        content = static_cast<RectTransform*>(c->transform());
        // Anchors and pivot lie on the left edge, so an anchored x of 0 lines up the left edges of
        // content and view. The anchors span the full height, so a size delta of 0 there means as
        // tall as the view.
        content->SetAnchors({0, 0}, {0, 1});
        content->SetPivot({0, 0.5f});
        content->SetSizeDelta({1200, 0});
        c->AddComponent<Image>()->SetRaycastTarget(false);
        scroll->content = content;
    }
    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, NormalizedPositionRunsFromTheLeftEndToTheRightEnd) {
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-5f);
    // Position p puts x at -800p: 0.25 gives -200.
    const float cases[][2] = {{1, -800}, {0.5f, -400}, {0.25f, -200}, {0, 0}};
    for (auto& c : cases) {
        scroll->SetHorizontalNormalizedPosition(c[0]);
        EXPECT_NEAR(content->anchoredPosition().x, c[1], 1e-3f) << c[0];
        EXPECT_NEAR(scroll->horizontalNormalizedPosition(), c[0], 1e-5f);
    }
    // Vertical scrolling is off: the content never moves up or down.
    scroll->SetNormalizedPosition({0.5f, 1});
    EXPECT_NEAR(content->anchoredPosition().x, -400, 1e-3f);
}

TEST_F(ScrollRectTest, ContentNoLargerThanTheViewReadsZero) {
    // 300 is narrower than the view's 400, so there is no scroll range to divide by.
    content->SetSizeDelta({300, 0});
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollRectTest, ClampedDragMovesTheContentWithThePointer) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Without inertia nothing glides after the release, so ten idle frames must leave 200 / 800 =
    // 0.25 unchanged.
    scroll->inertia = false;
    Vector2 at = CenterOf(view);
    Drag(at, at + Vector2{-200, 0});
    EXPECT_NEAR(content->anchoredPosition().x, -200, 1e-3f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-4f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-4f);
    // Past the end it stops hard.
    Drag(at, at + Vector2{300, 0});
    // From -200 a pull of 300 would reach 100, but the clamp holds it at 0.
    EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-3f);
}

TEST_F(ScrollRectTest, ElasticOverDragSpringsBack) {
    scroll->inertia = false;
    Vector2 at = CenterOf(view);
    Press(at);
    for (int i = 1; i <= 5; ++i) Move(at + Vector2{20.0f * i, 0});
    float stretched = content->anchoredPosition().x;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 100);  // resisted
    Release(at + Vector2{100, 0});
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.5f);
}

TEST_F(ScrollRectTest, InertiaGlidesOnAndStops) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Starts 50 units inside the right edge, so the whole 100-unit pull stays within the view.
    Vector2 at = CenterOf(view) + Vector2{150, 0};
    Press(at);
    for (int i = 1; i <= 4; ++i) Move(at + Vector2{-25.0f * i, 0});
    Release(at + Vector2{-100, 0});
    float atRelease = content->anchoredPosition().x;
    Frame();
    Frame();
    EXPECT_LT(content->anchoredPosition().x, atRelease - 1);
    for (int i = 0; i < 600; ++i) Frame();
    float settled = content->anchoredPosition().x;
    // Velocity must reach exactly zero, not just a small value, or the next frame would still
    // shift the content.
    EXPECT_EQ(scroll->velocity().x, 0.0f);
    Frame();
    EXPECT_EQ(content->anchoredPosition().x, settled);
    EXPECT_GE(settled, -800 - 1e-3f);
}

TEST_F(ScrollRectTest, OtherComponentsOnTheViewGetTheDragEvents) {
    std::vector<std::string> log;
    Record(view, log);
    int changes = 0;
    scroll->onValueChanged.AddListener([&](Vector2) { ++changes; });
    Vector2 at = CenterOf(view);
    Drag(at, at + Vector2{-100, 0}, 2);
    // "rag" matches both "drag" and "beginDrag", while the down, up and other pointer events are
    // left out.
    std::vector<std::string> drags;
    for (auto& e : log)
        if (e.find("rag") != std::string::npos) drags.push_back(e);
    EXPECT_EQ(drags, (std::vector<std::string>{"Scroll:beginDrag", "Scroll:drag", "Scroll:drag", "Scroll:endDrag"}));
    EXPECT_GT(changes, 0);
}

TEST_F(ScrollRectTest, ADragStartingOnAnItemDoesNotClickIt) {
    int clicks = 0;
    Button* item = MakeButton("Item", content->gameObject(), {0, 0}, {150, 150}, &clicks);
    static_cast<RectTransform*>(item->transform())->SetAnchors({0, 0.5f}, {0, 0.5f});
    static_cast<RectTransform*>(item->transform())->SetAnchoredPosition({200, 0});
    Vector2 at = CenterOf(item->gameObject());
    Drag(at, at + Vector2{-60, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item->isPointerDown());
    EXPECT_LT(content->anchoredPosition().x, -30);
    // The centre is looked up again because the item has moved along with the content.
    Tap(CenterOf(item->gameObject()));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
