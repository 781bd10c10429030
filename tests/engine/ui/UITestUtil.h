// A running engine with an event system and one canvas, plus helpers that
// build boxes and feed the pointer a frame at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

namespace uitest {

using namespace engine;

// Records every pointer event it gets as "name:event".
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnBeginDrag(PointerEventData&) override { Add("beginDrag"); }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("endDrag"); }

private:
    void Add(const char* what) {
        if (log) log->push_back(name + ":" + what);
    }
};

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUITypes();
        // The engine starts the pointer and the screen afresh; the size is this fixture's.
        engine_ = std::make_unique<Engine>(true);
        Screen::SetSize(720, 1280);
        events = engine_->AddSystem(std::make_unique<EventSystem>());
        canvasObject = CreateUIObject(scene(), "Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override {
        engine_.reset();
    }

    Scene& scene() { return engine_->scene(); }
    Engine& engine() { return *engine_; }

    // A centred box at `pos` (layout units from the parent's centre).
    GameObject* Box(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = CreateUIObject(scene(), name, parent ? parent : canvasObject);
        auto* rt = static_cast<RectTransform*>(g->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        g->AddComponent<Image>();
        return g;
    }
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, int* clicks) {
        GameObject* g = Box(name, parent, pos, size);
        auto* b = g->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    PointerRecorder* Record(GameObject* g, std::vector<std::string>& log) {
        auto* r = g->AddComponent<PointerRecorder>();
        r->log = &log;
        r->name = g->name();
        return r;
    }

    // Screen point of a layout position on the canvas (from its bottom-left).
    Vector2 CanvasPoint(Vector2 p) const { return canvas->CanvasToScreen(p); }
    Vector2 CenterOf(GameObject* g) const { return *EventSystem::ScreenCenterOf(*g); }

    void Frame() { engine_->RunFrame(1.0f / 60.0f); }
    void Press(Vector2 p) {
        Input::BeginFrame();
        Input::PointerPress(p);
        Frame();
    }
    void Move(Vector2 p) {
        Input::BeginFrame();
        Input::PointerMove(p);
        Frame();
    }
    void Release(Vector2 p) {
        Input::BeginFrame();
        Input::PointerRelease(p);
        Frame();
    }
    void Tap(Vector2 p) {
        Press(p);
        Release(p);
    }
    // Press at a, move in `steps` frames to b, release at b.
    void Drag(Vector2 a, Vector2 b, int steps = 5) {
        Press(a);
        for (int i = 1; i <= steps; ++i) Move(a + (b - a) * (static_cast<float>(i) / steps));
        Release(b);
    }

    EventSystem* events = nullptr;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace uitest
