/*
 * Drains the SDL event queue and turns each event into calls on Input or AppControl. Mouse and
 * touch share one pointer, which the first finger holds until it lifts. Focus, minimising and
 * background state are kept as separate flags, and the pause is worked out from all three whenever
 * a window or background event is handled.
 */
#include "engine/platform/sdl/InputSystem.h"

#include <SDL.h>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/sdl/Window.h"

namespace engine {

InputSystem::InputSystem(AppControl& app, Window* window) : app_(app), window_(window) {
    // Touches arrive as touches; mouse events that SDL makes up from them
    // would count twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL counts subsystem starts, so the destructor gives back only a start that succeeded.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
        eventsInit_ = true;
    else
        spdlog::error("input: SDL events could not start ({})", SDL_GetError());
}

InputSystem::~InputSystem() {
    if (eventsInit_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void InputSystem::PollInput() {
    // The engine clears the press edges at the end of each frame; clearing
    // them here too would drop presses fed between frames (driver taps).
    if (!eventsInit_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Mouse positions come in window points and touches as fractions of the window, both with y
// pointing down. With an 800x600 window drawn at 1600x1200, mouse (100, 50) becomes (200, 1100)
// and touch (0.25, 0.25) becomes (400, 900).
void InputSystem::PointerPixels(float x, float y, bool normalised, float& px, float& py) const {
    float pw = static_cast<float>(Screen::width()), ph = static_cast<float>(Screen::height());
    float ww = pw, wh = ph;
    if (window_ && window_->isOpen()) {
        pw = static_cast<float>(window_->drawableWidth());
        ph = static_cast<float>(window_->drawableHeight());
        ww = static_cast<float>(window_->width());
        wh = static_cast<float>(window_->height());
    }
    if (normalised) {
        px = x * pw;
        py = (1.0f - y) * ph;
    } else {
        // A window size of zero falls back to a scale of 1 instead of dividing by zero.
        float sx = ww > 0 ? pw / ww : 1.0f, sy = wh > 0 ? ph / wh : 1.0f;
        px = x * sx;
        py = (wh - y) * sy;
    }
}

void InputSystem::HandleEvent(const SDL_Event& e) {
    float px = 0, py = 0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events made up from touches are dropped here as well, in case the hint has no
            // effect.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            PointerPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), false, px, py);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                Input::PointerPress({px, py});
            else
                Input::PointerRelease({px, py});
            break;
        case SDL_MOUSEMOTION:
            // While a finger holds the pointer, mouse movement must not pull it away.
            if (e.motion.which == SDL_TOUCH_MOUSEID || touchActive_) break;
            PointerPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false, px, py);
            Input::PointerMove({px, py});
            break;
        case SDL_FINGERDOWN:
            if (touchActive_) break;  // later fingers are not the pointer
            touchActive_ = true;
            touchFinger_ = e.tfinger.fingerId;
            PointerPixels(e.tfinger.x, e.tfinger.y, true, px, py);
            Input::PointerPress({px, py});
            break;
        case SDL_FINGERMOTION:
            // Only the finger that pressed may move or release the pointer. Once it lifts, other
            // fingers still down do not take over; the next new touch does.
            if (!touchActive_ || e.tfinger.fingerId != touchFinger_) break;
            PointerPixels(e.tfinger.x, e.tfinger.y, true, px, py);
            Input::PointerMove({px, py});
            break;
        case SDL_FINGERUP:
            if (!touchActive_ || e.tfinger.fingerId != touchFinger_) break;
            touchActive_ = false;
            PointerPixels(e.tfinger.x, e.tfinger.y, true, px, py);
            Input::PointerRelease({px, py});
            break;
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key counts as one press.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                Input::BackKey();
            break;
        case SDL_WINDOWEVENT:
            // With an open window, events of other windows are ignored; without one, all are
            // taken.
            if (window_ && window_->isOpen() && e.window.windowID != window_->id()) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // One resize can send both events; reading the size twice is harmless.
                    if (window_) window_->RefreshSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE: app_.RequestQuit(); break;
                default: break;
            }
            // Reached by every window event that passes the check above, so SetPaused can be given
            // the same value many times in a row.
            UpdatePause();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            UpdatePause();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            UpdatePause();
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING: app_.RequestQuit(); break;
        default: break;
    }
}

// Any one reason is enough to pause, so a window that is restored without focus stays paused until
// the focus returns.
void InputSystem::UpdatePause() { app_.SetPaused(!focused_ || minimised_ || background_); }

}  // namespace engine
