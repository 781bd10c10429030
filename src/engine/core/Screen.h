// Screen metrics in pixels. The window layer sets them (and the automation
// driver or tests when headless); the canvas, cameras and the game read them.
#pragma once

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    bool operator==(const Rect&) const = default;
};

class Screen {
public:
    static int width() { return state().width; }
    static int height() { return state().height; }
    // In pixels, origin bottom-left, like the pointer position.
    static Rect safeArea() {
        const State& s = state();
        return s.hasSafeArea ? s.safeArea : Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    static void SetSize(int w, int h) {
        state().width = w;
        state().height = h;
    }
    static void SetSafeArea(const Rect& r) {
        state().safeArea = r;
        state().hasSafeArea = true;
    }
    static void ClearSafeArea() { state().hasSafeArea = false; }
    // The start values: 540x960, no safe area.
    static void Reset() { state() = State{}; }

private:
    struct State {
        int width = 540;
        int height = 960;
        Rect safeArea;
        bool hasSafeArea = false;
    };
    static State& state() {
        static State s;
        return s;
    }
};

}  // namespace engine
