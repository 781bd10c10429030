// What the event system tells UI components about the pointer. A component
// takes part by also deriving from one of the handler interfaces; the event
// system calls every enabled component of the receiving object that has it.
//
//   down / up        the object under the pointer that handles presses (nearest
//                    handler up the hierarchy); up goes to the pressed object
//   click            on release over the same object that was pressed, unless
//                    a drag began
//   enter / exit     hover, sent to every object up the hierarchy that the
//                    pointer entered or left
//   begin drag / drag / end drag
//                    the nearest drag handler above the pressed object, once
//                    the pointer moved past the drag threshold
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;
class Canvas;

// One hit of the pointer raycast. The pointers are valid during the frame
// that made them only.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // drawing order within its canvas; higher is on top
    Vector2 screenPosition;
};

struct PointerEventData {
    Vector2 position;        // screen pixels, origin bottom-left
    Vector2 delta;           // since the last frame
    Vector2 pressPosition;   // where the current press began
    Ref<GameObject> pointerEnter;    // hovered object (the raycast hit)
    Ref<GameObject> pointerPress;    // object that received the press
    Ref<GameObject> rawPointerPress; // raycast hit when the press began
    Ref<GameObject> pointerDrag;     // object that receives drag events
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
// When a press lands on a drag handler, before any drag (a scroll view stops
// gliding here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Keyboard or controller confirm on the selected control.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

}  // namespace engine
