// EventSystem: turns the pointer (engine::Input) into UI events, once a frame
// in the frame loop's pointer phase. It is an engine system rather than a scene
// component because it has to run at a fixed point of the frame whatever the
// scene holds, and because the automation driver needs it with no scene object
// to find. Components reach it through EventSystem::current().
//
// Each frame: raycast the pointer over every root canvas (topmost first; see
// Raycast), then press, drag, release and hover, in that order:
//   - press: the object that handles presses (nearest IPointerDownHandler up
//     the hierarchy from the hit, or failing that the nearest click handler)
//     gets OnPointerDown; the nearest drag handler is remembered. The selection
//     is cleared unless the press lands on the selected control; a Selectable
//     selects itself when pressed.
//   - drag: once the pointer is further than DragThresholdPixels() from where
//     the press began, the pressed object gets OnPointerUp and will get no
//     click, and the drag handler gets OnBeginDrag then OnDrag; afterwards
//     OnDrag on every frame the pointer moves.
//   - release: OnPointerUp to the pressed object, OnPointerClick when the
//     click handler under the pointer is that same object and no drag began,
//     OnEndDrag when dragging.
//   - hover: OnPointerExit / OnPointerEnter to the objects up the hierarchy
//     that the pointer left / entered.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Scene;

class EventSystem : public EngineSystem {
public:
    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The most recently made live event system, or null.
    static EventSystem* current();

    // Distance the pointer must move before a press becomes a drag, in
    // reference pixels: scaled by the window's short side over 720, since the
    // short side in pixels grows with a phone's pixel density.
    float pixelDragThreshold = 10.0f;
    float DragThresholdPixels() const;

    // Every raycast target under the point, topmost first: canvases by
    // sorting order, then later in the hierarchy on top. Inactive objects,
    // disabled graphics, graphics with raycastTarget off and points outside a
    // mask above do not count.
    std::vector<RaycastResult> Raycast(Vector2 screenPos) const;
    // The topmost hit's object, or null.
    GameObject* RaycastTop(Vector2 screenPos) const;
    // Centre of an object's rectangle in screen pixels (none without a
    // RectTransform).
    static std::optional<Vector2> ScreenCenterOf(const GameObject& g);
    // Whether the pointer was over a raycast target at the last update.
    bool IsPointerOverGameObject() const { return overAnything_; }

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* g) { selected_ = g; }
    // Confirm on the selected control (keyboard or controller).
    void Submit();

    const PointerEventData& pointer() const { return data_; }

    // One frame of pointer input; the frame loop calls it, tests may too.
    void PointerEvents() override;
    void SceneChanged(Scene* scene) override;

private:
    Scene* scene() const;
    void ProcessPress(GameObject* over);
    void ProcessDrag();
    void ProcessRelease(GameObject* over);
    void HandleEnterExit(GameObject* over);

    Scene* scene_ = nullptr;
    PointerEventData data_;
    bool pressActive_ = false;
    bool hasLastPosition_ = false;
    Vector2 lastPosition_;
    bool overAnything_ = false;
    Ref<GameObject> selected_;
    Ref<GameObject> lastPressed_;
    std::vector<Ref<GameObject>> hovered_;
};

}  // namespace engine
