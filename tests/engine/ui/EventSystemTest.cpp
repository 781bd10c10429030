/*
 * Drives the event system with simulated pointer input and checks which objects receive which
 * events, in what order. Press, Move, Release, Tap and Drag from the fixture feed the pointer;
 * Record writes an object's events into the shared log as "name:event", and buttons count their
 * clicks. The tests cover hit testing, bubbling to parents, drag against click, hover, selection
 * and presses that end abnormally. Many read the result straight after a pointer helper returns,
 * so they depend on events being delivered by then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "UITestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::UIFixture;

namespace {

class EventSystemTest : public UIFixture {
protected:
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, TapSendsEnterDownUpClickInOrder) {
    GameObject* b = Box("B", nullptr, {0, 0}, {200, 100});
    Record(b, log);
    // No Move comes first: a press over a new object must send its enter before the down.
    Press(CenterOf(b));
    Release(CenterOf(b));
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:up", "B:click"}));
    // The pointer still rests on the box after the click, so the exit comes only with this move.
    Move({10, 10});
    EXPECT_EQ(log.back(), "B:exit");
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedObjectIsNoClick) {
    int clicksA = 0, clicksB = 0;
    Button* a = MakeButton("A", nullptr, {-200, 0}, {150, 150}, &clicksA);
    Button* b = MakeButton("B", nullptr, {200, 0}, {150, 150}, &clicksB);
    Press(CenterOf(a->gameObject()));
    Release(CenterOf(b->gameObject()));
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 0);
    EXPECT_FALSE(a->isPointerDown());

    // Where something up the hierarchy handles drags, moving that far is a drag.
    GameObject* c = Box("C", nullptr, {0, 300}, {150, 150});
    Record(c, log);
    Press(CenterOf(c));
    Release(CenterOf(c) + Vector2{300, 0});
    // Starting the drag gives up the press, so up is sent before beginDrag and not again at the
    // release. The exit comes last because the pointer ends 300 pixels from the centre of a box
    // that reaches only 75.
    EXPECT_EQ(log, (std::vector<std::string>{"C:enter", "C:down", "C:up", "C:beginDrag", "C:drag", "C:endDrag",
                                             "C:exit"}));
}

TEST_F(EventSystemTest, HiddenCoveredOrDisabledButtonsDoNotReact) {
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {300, 120}, &clicks);
    Vector2 at = CenterOf(button->gameObject());
    Tap(at);
    // Proves that the button works at this point; otherwise the unchanged counts below would mean
    // nothing.
    ASSERT_EQ(clicks, 1);

    button->SetInteractable(false);
    Tap(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
    // Each obstacle is removed before the next is added, so every block tests a single cause.
    button->SetInteractable(true);

    button->gameObject()->SetActive(false);
    Tap(at);
    EXPECT_EQ(clicks, 1);
    button->gameObject()->SetActive(true);

    button->SetEnabled(false);
    Tap(at);
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(true);

    // A dimmed backdrop later in the hierarchy covers the button.
    GameObject* backdrop = Box("Backdrop", nullptr, {0, 0}, {720, 1280});
    // Half transparent and without any handler, the backdrop must still stop the press: being hit
    // is enough to cover what lies below.
    backdrop->GetComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    Tap(at);
    EXPECT_EQ(clicks, 1);
    // One that takes no pointer lets the press through.
    backdrop->GetComponent<Image>()->SetRaycastTarget(false);
    Tap(at);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, AButtonLabelPassesThePressToTheButton) {
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {300, 120}, &clicks);
    GameObject* label = CreateUIObject(scene(), "Label", button->gameObject());
    label->AddComponent<Text>()->SetText("OK");
    // Full anchors and a size delta of 0 spread the label over the whole button, so the raycast
    // meets the label first. It handles no clicks itself; the press has to climb to its parent,
    // and the selection goes there as well.
    static_cast<RectTransform*>(label->transform())->SetAnchors({0, 0}, {1, 1});
    static_cast<RectTransform*>(label->transform())->SetSizeDelta({0, 0});
    Vector2 at = CenterOf(button->gameObject());
    EXPECT_EQ(events->RaycastTop(at), label);
    Tap(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->currentSelectedGameObject(), button->gameObject());
}

// A click handler that throws costs that handler only: the error is logged,
// the button's other handlers run, and the next click works.
TEST_F(EventSystemTest, AClickHandlerThatThrowsIsLoggedAndTheOthersStillRun) {
    Log::Init(true);
    Log::ClearCaptured();
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {300, 120}, &clicks);
    // The throwing listener sits between the click counter and the one added next, so listeners on
    // both sides of it are watched. The second round shows that it stays registered: it is logged
    // twice.
    button->onClick.AddListener([] { throw std::out_of_range("reward popup: no prize"); });
    int after = 0;
    button->onClick.AddListener([&] { ++after; });
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NO_THROW(Tap(CenterOf(button->gameObject())));
        EXPECT_EQ(clicks, i);
        EXPECT_EQ(after, i);
    }
    auto lines = Log::TakeCaptured();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: A click handler failed: reward popup: no prize"), 2);

    Toggle* toggle = CreateUIObject(scene(), "Toggle", canvasObject)->AddComponent<Toggle>();
    toggle->onValueChanged.AddListener([](bool) { throw std::runtime_error("boom"); });
    // The toggle must end up on even though its listener threw.
    EXPECT_NO_THROW(toggle->SetIsOn(true));
    EXPECT_TRUE(toggle->isOn());
    lines = Log::TakeCaptured();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: A toggle handler failed: boom"), 1);
}

TEST_F(EventSystemTest, PressedLookWhileHeldInsideAndHoverAfter) {
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {300, 120}, &clicks);
    Image* img = button->gameObject()->GetComponent<Image>();
    Vector2 at = CenterOf(button->gameObject());
    Press(at);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    // The tint has to equal the pressed colour as soon as Press returns, so a gradual fade would
    // fail here.
    EXPECT_EQ(img->tint(), button->pressedColor);
    Release(at);
    // The pointer is still over the button after the release, hence highlighted and not normal.
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(img->tint(), button->highlightedColor);
    Move({5, 5});
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Normal);
}

TEST_F(EventSystemTest, MovingPastTheDragThresholdDragsInsteadOfClicking) {
    GameObject* list = Box("List", nullptr, {0, 0}, {600, 600});
    GameObject* item = Box("Item", list, {0, 0}, {200, 100});
    // The list takes the drags while the item inside it takes the clicks, so the distance moved
    // decides which of the two reacts.
    Record(list, log);  // handles drags
    int clicks = 0;
    item->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Screen::SetSize(720, 1280);
    const float threshold = events->DragThresholdPixels();
    // The moves below are sized against this value: half of it, 5 pixels, stays a click, while
    // each 30-pixel step of the later drag exceeds it.
    ASSERT_NEAR(threshold, 10, 1e-4f);
    Vector2 at = CenterOf(item);

    // Below the threshold: still a click.
    Press(at);
    Move(at + Vector2{threshold * 0.5f, 0});
    Release(at + Vector2{threshold * 0.5f, 0});
    EXPECT_EQ(clicks, 1);
    for (const std::string& e : log) EXPECT_EQ(e.find("Drag"), std::string::npos) << e;

    log.clear();
    Drag(at, at + Vector2{120, 0}, 4);
    EXPECT_EQ(clicks, 1);
    std::vector<std::string> drags;
    // Searching for "rag" finds both "drag" and "beginDrag". The 120 pixels in four steps give one
    // begin, four drags and one end.
    for (const std::string& e : log)
        if (e.find("rag") != std::string::npos) drags.push_back(e);
    EXPECT_EQ(drags, (std::vector<std::string>{"List:beginDrag", "List:drag", "List:drag", "List:drag", "List:drag",
                                               "List:endDrag"}));
}

TEST_F(EventSystemTest, DragThresholdScalesWithTheWindowsShortSide) {
    // The threshold is 10 pixels for a short side of 720, so 1080 gives 15. The long side would
    // have given 18.75. No frame is needed after the resize.
    Screen::SetSize(1080, 2400);
    EXPECT_NEAR(events->DragThresholdPixels(), 15, 1e-4f);
    Screen::SetSize(540, 960);
    EXPECT_NEAR(events->DragThresholdPixels(), 7.5f, 1e-4f);
}

TEST_F(EventSystemTest, SelectionFollowsPressesOnControls) {
    int clicks = 0;
    Button* a = MakeButton("A", nullptr, {-200, 0}, {150, 150}, &clicks);
    Button* b = MakeButton("B", nullptr, {200, 0}, {150, 150}, &clicks);
    Tap(CenterOf(a->gameObject()));
    EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
    Press(CenterOf(b->gameObject()));
    // Checked before the release, because selection moves on the press.
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    Release(CenterOf(b->gameObject()));
    Tap({5, 5});  // nothing there
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    b->SetInteractable(false);
    // The selection was already empty, so this shows that a button which is not interactable
    // cannot take it.
    Tap(CenterOf(b->gameObject()));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, HoverEntersAndLeavesEachLevelOnce) {
    GameObject* panel = Box("Panel", nullptr, {0, 0}, {400, 400});
    GameObject* child = Box("Child", panel, {0, 0}, {100, 100});
    Record(panel, log);
    Record(child, log);
    // This point lies in the panel but outside the child, which reaches only 50 pixels from the
    // centre. Moving on to the child must not send the panel an exit, since the pointer is still
    // within its hierarchy.
    Move(CenterOf(panel) + Vector2{150, 150});
    Move(CenterOf(child));
    Move(CenterOf(panel) + Vector2{-150, -150});
    Move({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:enter", "Child:enter", "Child:exit", "Panel:exit"}));
}

TEST_F(EventSystemTest, MaskedOutPartsOfAListTakeNoPointer) {
    GameObject* viewport = Box("Viewport", nullptr, {0, 0}, {300, 300});
    viewport->AddComponent<RectMask2D>();
    // Otherwise the viewport's own image could be hit as well; here the item alone can take the
    // pointer.
    viewport->GetComponent<Image>()->SetRaycastTarget(false);
    int clicks = 0;
    MakeButton("Item", viewport, {0, 200}, {200, 200}, &clicks);  // 100 to 300 above the centre; the mask ends at 150
    Vector2 inside = CenterOf(viewport) + Vector2{0, 120};
    Vector2 outside = CenterOf(viewport) + Vector2{0, 250};
    Tap(outside);
    EXPECT_EQ(clicks, 0);
    Tap(inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DestroyingThePressedObjectMidPressIsSafe) {
    GameObject* b = Box("B", nullptr, {0, 0}, {200, 100});
    Record(b, log);
    Vector2 at = CenterOf(b);
    Press(at);
    // The box is destroyed while it is both hovered and pressed. The move and release that follow
    // must reach no handler of it, so the log stops at down, and the selection must not keep
    // pointing to it.
    scene().DestroyImmediate(b);
    Move(at + Vector2{50, 0});
    Release(at + Vector2{50, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down"}));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, APressThatNeverSawItsReleaseEndsAtTheNextPress) {
    GameObject* a = Box("A", nullptr, {-200, 0}, {150, 150});
    GameObject* b = Box("B", nullptr, {200, 0}, {150, 150});
    Record(a, log);
    Record(b, log);
    Press(CenterOf(a));
    Input::Reset();  // focus lost: the release is never reported
    // This press first closes the old one: A gets its up and exit but no click, all before B sees
    // its enter.
    Press(CenterOf(b));
    Release(CenterOf(b));
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:up", "A:exit", "B:enter", "B:down", "B:up",
                                             "B:click"}));
}

TEST_F(EventSystemTest, ClicksHappenInThePointerPhaseBeforeUpdate) {
    struct Watcher : Component {
        int* clicks = nullptr;
        // Stays -1 if Update never ran, which tells that apart from an update that saw no clicks.
        int seenInUpdate = -1;
        void Update() override { seenInUpdate = *clicks; }
    };
    int clicks = 0;
    Button* b = MakeButton("B", nullptr, {0, 0}, {200, 100}, &clicks);
    auto* w = b->gameObject()->AddComponent<Watcher>();
    // Set before the first frame, because Update dereferences the pointer without a check.
    w->clicks = &clicks;
    Frame();
    Press(CenterOf(b->gameObject()));
    Release(CenterOf(b->gameObject()));
    // The frame that handles the release must already show the click to Update; delivering clicks
    // after the update would leave 0 here.
    EXPECT_EQ(w->seenInUpdate, 1);
}

}  // namespace
