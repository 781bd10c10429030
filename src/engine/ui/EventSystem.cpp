/*
 * Turns each frame's pointer state into enter, exit, press, drag, click and release calls on UI
 * components. PointerEvents raycasts once, then handles press, drag and release in that order, so
 * a press and release within one frame can still click. data_ carries the press from one stage to
 * the next. Objects are held as Ref handles and read again after handlers have run, because a
 * handler may destroy them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIWalker.h"

namespace engine {
namespace {

EventSystem* g_current = nullptr;
[[maybe_unused]] const bool g_eventSystemResetRegistered = AddProcessReset([] { g_current = nullptr; });

// Calls `call` on every enabled component of g that implements I.
template <class I, class F>
bool Execute(GameObject* g, F&& call) {
    // The result tells whether an enabled implementer was found, even if an earlier handler
    // disabled it before its turn.
    if (!g) return false;
    std::vector<Ref<Component>> targets;
    for (size_t i = 0; i < g->componentCount(); ++i) {
        Component* c = g->componentAt(i);
        if (dynamic_cast<I*>(c) && c->isActiveAndEnabled()) targets.emplace_back(c);
    }
    // Handlers may destroy or disable each other; re-check each one.
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<I*>(c));
    }
    return !targets.empty();
}

// Climbs from g to the nearest object with an enabled implementer of I, which is how a press on a
// button's label reaches the button.
template <class I>
GameObject* FindHandler(GameObject* g) {
    for (; g; g = g->parent()) {
        for (size_t i = 0; i < g->componentCount(); ++i) {
            Component* c = g->componentAt(i);
            if (dynamic_cast<I*>(c) && c->isActiveAndEnabled()) return g;
        }
    }
    return nullptr;
}

// Collects hits for one canvas in the order the walk visits nodes. Each canvas gets its own
// walker, so depth restarts for each and only orders hits within the same canvas.
class RaycastWalker : public UIWalker {
public:
    RaycastWalker(Vector2 p, Canvas* c, std::vector<RaycastResult>& out) : point_(p), canvas_(c), out_(out) {}

protected:
    void Visit(const UINode& n) override {
        // Counted before the early returns, so skipped nodes take up a depth too.
        ++depth_;
        if (!n.rectTransform) return;
        if (n.clip && !n.clipRect.Contains(point_.x, point_.y)) return;
        // The rectangle test runs at most once per object, and only when a graphic there takes
        // raycasts; its graphics share the result and the local point.
        bool tested = false, inside = false;
        Vector2 local;
        for (size_t i = 1; i < n.gameObject->componentCount(); ++i) {
            auto* gr = UICast<Graphic>(n.gameObject->componentAt(i));
            if (!gr || !gr->enabled() || !gr->raycastTarget()) continue;
            if (!tested) {
                tested = true;
                inside = ScreenToNodeLocal(n.world, n.rect, point_, local) && n.rect.Contains(local.x, local.y);
            }
            if (!inside || !gr->IsRaycastLocationValid(local)) continue;
            RaycastResult r;
            r.gameObject = n.gameObject;
            r.graphic = gr;
            r.canvas = canvas_;
            r.sortingOrder = canvas_->sortingOrder;
            r.depth = depth_;
            r.screenPosition = point_;
            out_.push_back(r);
        }
    }

private:
    Vector2 point_;
    Canvas* canvas_;
    std::vector<RaycastResult>& out_;
    int depth_ = 0;
};

}  // namespace

// The newest event system becomes the current one; destroying an older one later leaves it in
// place.
EventSystem::EventSystem() { g_current = this; }

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::current() { return g_current; }

float EventSystem::DragThresholdPixels() const {
    float shortSide = static_cast<float>(std::min(Screen::width(), Screen::height()));
    // The threshold grows with the window's shorter side: at 1440 pixels it is twice
    // pixelDragThreshold, and it never drops below 4 pixels.
    return std::max(4.0f, pixelDragThreshold * shortSide / 720.0f);
}

Scene* EventSystem::scene() const { return scene_ ? scene_ : Scene::Active(); }

void EventSystem::SceneChanged(Scene* s) {
    scene_ = s;
    // The press and hover state is dropped without any exit, release or end-drag calls to the old
    // scene's objects.
    data_ = {};
    pressActive_ = false;
    hasLastPosition_ = false;
    overAnything_ = false;
    selected_.Reset();
    lastPressed_.Reset();
    hovered_.clear();
}

std::vector<RaycastResult> EventSystem::Raycast(Vector2 p) const {
    std::vector<RaycastResult> hits;
    Scene* s = scene();
    if (!s) return hits;
    for (Canvas* c : Canvas::RootCanvases(*s)) {
        RaycastWalker w(p, c, hits);
        w.Walk(*c);
    }
    // Walked bottom to top; the caller wants the top first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 p) const {
    std::vector<RaycastResult> hits = Raycast(p);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

std::optional<Vector2> EventSystem::ScreenCenterOf(const GameObject& g) {
    auto* rt = dynamic_cast<RectTransform*>(g.transform());
    if (!rt) return std::nullopt;
    // Fits the root canvas first, so that the centre is in pixels of the current window.
    if (Canvas* c = Canvas::RootOf(&g)) c->Refresh();
    return rt->worldCenter();
}

void EventSystem::Submit() {
    Execute<ISubmitHandler>(selected_.Get(), [](ISubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::PointerEvents() {
    if (!scene()) return;
    const Vector2 pos = Input::pointerPosition();
    // The first frame has no earlier position, so it reports no movement instead of a jump.
    data_.delta = hasLastPosition_ ? pos - lastPosition_ : Vector2{};
    data_.position = pos;
    lastPosition_ = pos;
    hasLastPosition_ = true;

    std::vector<RaycastResult> hits = Raycast(pos);
    data_.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = data_.pointerCurrentRaycast.gameObject;
    overAnything_ = over != nullptr;
    // Handlers below may destroy the hit; keep a checked handle to it.
    Ref<GameObject> overRef(over);

    if (Input::pointerPressedThisFrame()) {
        // A press whose release never came (the input was reset, the window
        // lost focus) ends here, with no click.
        if (pressActive_) {
            data_.eligibleForClick = false;
            ProcessRelease(nullptr);
        }
        // Entering comes before pressing, so an object hears OnPointerEnter before OnPointerDown
        // even when the pointer lands on it in this very frame.
        HandleEnterExit(overRef.Get());
        ProcessPress(overRef.Get());
    }
    // Movement is handled before the release, so a quick flick that passes the threshold in its
    // last frame ends as a drag and not as a click.
    if (pressActive_) ProcessDrag();
    if (Input::pointerReleasedThisFrame() && pressActive_) ProcessRelease(overRef.Get());
    HandleEnterExit(overRef.Get());
}

void EventSystem::ProcessPress(GameObject* over) {
    pressActive_ = true;
    data_.pressPosition = data_.position;
    data_.delta = {};
    data_.pointerPressRaycast = data_.pointerCurrentRaycast;
    data_.eligibleForClick = true;
    data_.dragging = false;
    data_.rawPointerPress = over;

    // Pressing anything outside the selected control clears the selection. This precedes
    // OnPointerDown, so a selection made by that handler stays.
    if (FindHandler<Selectable>(over) != selected_.Get()) selected_.Reset();

    GameObject* pressed = FindHandler<IPointerDownHandler>(over);
    // Without a pointer-down handler the nearest click handler is remembered instead, so it can
    // still be clicked.
    Ref<GameObject> pressedRef(pressed);
    if (pressed) Execute<IPointerDownHandler>(pressed, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else pressedRef = FindHandler<IPointerClickHandler>(over);

    float now = Time::realtimeSinceStartup();
    // Time runs from press to press: presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2
    // and 1. The null check keeps presses on empty space from adding up.
    if (pressedRef.Get() && pressedRef.Get() == lastPressed_.Get() && now - data_.clickTime < 0.3f)
        ++data_.clickCount;
    else
        data_.clickCount = 1;
    data_.clickTime = now;
    lastPressed_ = pressedRef.Get();

    data_.pointerPress = pressedRef.Get();
    // Looked up separately from the pressed object, so a button inside a draggable list takes the
    // press while the list takes the drag.
    data_.pointerDrag = FindHandler<IDragHandler>(over);
    Execute<IInitializePotentialDragHandler>(data_.pointerDrag.Get(), [this](IInitializePotentialDragHandler& h) {
        h.OnInitializePotentialDrag(data_);
    });
}

void EventSystem::ProcessDrag() {
    GameObject* drag = data_.pointerDrag.Get();
    if (!drag) return;
    if (!data_.dragging) {
        Vector2 moved = data_.position - data_.pressPosition;
        if (moved.Length() < DragThresholdPixels()) return;
        data_.dragging = true;
        // The press turns into a drag: the pressed control lets go and will not click.
        if (GameObject* press = data_.pointerPress.Get())
            Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
        // The pressed object has had its OnPointerUp, so clearing it keeps ProcessRelease from
        // sending a second one.
        data_.pointerPress.Reset();
        data_.eligibleForClick = false;
        Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // Read again, since OnBeginDrag may have destroyed the dragged object.
        Execute<IDragHandler>(data_.pointerDrag.Get(), [this](IDragHandler& h) { h.OnDrag(data_); });
        return;
    }
    if (data_.delta.x != 0 || data_.delta.y != 0)
        Execute<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::ProcessRelease(GameObject* over) {
    pressActive_ = false;
    GameObject* press = data_.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    press = data_.pointerPress.Get();
    // Both ends must resolve to the same click handler, so pressing a button's icon and releasing
    // over its label still clicks.
    if (press && data_.eligibleForClick && FindHandler<IPointerClickHandler>(over) == press)
        Execute<IPointerClickHandler>(press, [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    // OnEndDrag runs before the fields are cleared, so it still sees the drag's data.
    if (data_.dragging)
        Execute<IEndDragHandler>(data_.pointerDrag.Get(), [this](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.pointerPress.Reset();
    data_.rawPointerPress.Reset();
    data_.pointerDrag.Reset();
    data_.dragging = false;
    data_.eligibleForClick = false;
}

void EventSystem::HandleEnterExit(GameObject* over) {
    GameObject* old = data_.pointerEnter.Get();
    // A destroyed object also reads as null, so null to null counts as no change only when nothing
    // is left in hovered_ to be told of an exit.
    if (old == over && (old || hovered_.empty())) return;
    auto exitOne = [this](GameObject* g) {
        Execute<IPointerExitHandler>(g, [this](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    };
    auto isHovered = [this](GameObject* g) {
        for (auto& h : hovered_)
            if (h.Get() == g) return true;
        return false;
    };
    // The nearest ancestor of the new object that is still hovered stays so,
    // and so does everything above it.
    GameObject* commonRoot = nullptr;
    // Going from panel/row/icon to panel/row/label finds row: only icon is left and only label
    // entered. If the old object is gone no common root is sought, and all that was hovered is
    // left.
    if (old)
        for (GameObject* g = over; g && !commonRoot; g = g->parent())
            if (isHovered(g)) commonRoot = g;

    std::vector<Ref<GameObject>> keep;
    for (GameObject* g = commonRoot; g; g = g->parent()) keep.emplace_back(g);
    // Leave from the innermost outwards.
    std::vector<Ref<GameObject>> leaving;
    for (auto it = hovered_.rbegin(); it != hovered_.rend(); ++it) {
        GameObject* g = it->Get();
        if (!g) continue;
        bool kept = false;
        for (auto& k : keep)
            if (k.Get() == g) kept = true;
        if (!kept) leaving.push_back(*it);
    }
    // The hover state is updated before the exit calls, so those handlers already see the new
    // object in pointerEnter.
    hovered_ = keep;
    std::reverse(hovered_.begin(), hovered_.end());  // outermost first
    data_.pointerEnter = over;
    for (auto& l : leaving) exitOne(l.Get());

    std::vector<GameObject*> entering;  // innermost first, the order they are told
    for (GameObject* g = over; g && g != commonRoot; g = g->parent()) entering.push_back(g);
    // Appended outermost first, the order that the exit pass above relies on when it walks
    // hovered_ backwards.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) hovered_.emplace_back(*it);
    // An enter handler may destroy an object still waiting its turn; through a Ref that one reads
    // as null and is skipped.
    std::vector<Ref<GameObject>> enteringRefs(entering.begin(), entering.end());
    for (auto& ref : enteringRefs)
        Execute<IPointerEnterHandler>(ref.Get(), [this](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
}

}  // namespace engine
