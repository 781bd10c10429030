// Window: the game's one window and its GL context, on SDL2. Portrait by
// default; the drawable size (pixels, high-DPI aware) is what engine::Screen
// reports. In offscreen mode there is no visible window at all: SDL's
// offscreen video driver gives a GL context on Mesa's software renderer with
// no display server. The renderer draws into its own framebuffer either way
// and copies finished frames into the window's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "cupdrop";
    bool resizable = true;
    bool highDpi = true;
    bool offscreen = false;
    bool vsync = true;
    // Skips OpenGL ES and asks for desktop GL 3.3 core at once (tests of that path).
    bool desktopGl = false;


    // "540x960" (what --window takes); false leaves w and h as they were.
    static bool ParseSize(std::string_view text, int& w, int& h);
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and an OpenGL ES 3.0 context (desktop GL 3.3 core
    // when ES is impossible). On failure returns false and failure() says why
    // (the caller decides what to tell the player). A visible window needs a display that answers: SDL's offscreen
    // and dummy drivers count as none unless SDL_VIDEODRIVER asks for them.
    bool Open(const WindowOptions& options);
    // After a failed Open: why, and whether it was for want of a display.
    const std::string& failure() const;
    bool noDisplay() const;
    // "DISPLAY=:0" (and/or WAYLAND_DISPLAY=...), empty when neither is set.
    static std::string DisplayName();
    void Close();
    bool isOpen() const;
    bool offscreen() const;

    // The context: ES or desktop core, its version, and function lookup.
    bool isGles() const;
    int glMajor() const;
    int glMinor() const;
    void* GetProcAddress(const char* name) const;
    void MakeCurrent() const;
    void SwapBuffers() const;

    // Window size in screen points, and the drawable size in pixels.
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;
    // Re-reads the sizes (after a resize) and sets engine::Screen.
    void RefreshSize();

    // SDL's id of the window, to match window events; 0 when closed.
    uint32_t id() const;
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string videoDriver() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
