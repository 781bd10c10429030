// The game clock and real time. The frame loop (or a test) drives it; during a
// physics step `time()` reads the fixed-step time.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // A long stall never asks for more game time than this in one frame.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    // Game time in seconds since start (fixed-step time inside a physics step).
    static float time() { return static_cast<float>(state().time); }
    static double timeAsDouble() { return state().time; }
    static float deltaTime() { return state().inFixedStep ? kFixedDeltaTime : state().deltaTime; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
    static float realtimeSinceStartup() { return static_cast<float>(state().realtime); }
    static double realtimeAsDouble() { return state().realtime; }
    static uint64_t frameCount() { return state().frameCount; }
    static bool inFixedTimeStep() { return state().inFixedStep; }

    // Written by the frame loop and by tests.
    struct State {
        double time = 0;
        double frameTime = 0;  // game time at the start of this frame's Update
        double fixedTime = 0;  // game time of the last physics step
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        double realtime = 0;
        uint64_t frameCount = 0;
        bool inFixedStep = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void Reset() { state() = State{}; }
};

}  // namespace engine
