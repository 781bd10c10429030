// The primary pointer (mouse or first touch) and the back key, as one frame
// sees them. The window layer feeds it from SDL events; the automation driver
// feeds it when headless. Positions are in pixels, origin bottom-left.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    // State for the current frame.
    static bool pointerDown() { return state().down; }            // held
    static bool pointerPressedThisFrame() { return state().pressed; }
    static bool pointerReleasedThisFrame() { return state().released; }
    static Vector2 pointerPosition() { return state().position; }
    static bool backPressedThisFrame() { return state().back; }
    // Keyboard Escape / Android back.
    static bool GetKeyDown_Escape() { return state().back; }

    // Feeding side. BeginFrame clears the per-frame edges; the rest report events.
    static void BeginFrame() {
        State& s = state();
        s.pressed = s.released = s.back = false;
    }
    static void PointerMove(Vector2 p) { state().position = p; }
    static void PointerPress(Vector2 p) {
        State& s = state();
        s.position = p;
        if (!s.down) s.pressed = true;
        s.down = true;
    }
    static void PointerRelease(Vector2 p) {
        State& s = state();
        s.position = p;
        if (s.down) s.released = true;
        s.down = false;
    }
    static void BackKey() { state().back = true; }
    static void Reset() { state() = State{}; }

private:
    struct State {
        bool down = false, pressed = false, released = false, back = false;
        Vector2 position;
    };
    static State& state() {
        static State s;
        return s;
    }
};

}  // namespace engine
