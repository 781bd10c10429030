// InputSystem: SDL events into engine::Input, once per frame (phase 1).
//   mouse (left button) and the first touch: one primary pointer, in pixels
//     with the origin at the bottom left;
//   Escape and the Android back key: the back key;
//   focus lost or minimised: AppControl::SetPaused(true); back again: false;
//   the window closed (or the app terminating): AppControl::RequestQuit();
//   resized: the window re-reads its size, which sets engine::Screen.
#pragma once

#include <cstdint>

#include "engine/core/AppControl.h"
#include "engine/core/EngineSystem.h"

union SDL_Event;

namespace engine {

class Window;

class InputSystem : public EngineSystem {
public:
    // `window` converts window points to pixels; without one, event
    // coordinates are taken as pixels of engine::Screen.
    InputSystem(AppControl& app, Window* window);
    ~InputSystem() override;

    void PollInput() override;
    // One event, as PollInput handles it.
    void HandleEvent(const SDL_Event& e);

private:
    void UpdatePause();
    void PointerPixels(float x, float y, bool normalised, float& px, float& py) const;

    AppControl& app_;
    Window* window_;
    bool eventsInit_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool background_ = false;
    bool touchActive_ = false;
    int64_t touchFinger_ = 0;
};

}  // namespace engine
