/*
 * Opens an SDL window with an OpenGL context and keeps the reason when that fails. Open settles
 * the video driver, starts SDL video, then tries OpenGL ES 3.0 and after it desktop 3.3 core, with
 * a new window for each try. Close undoes this in reverse order and also serves as the cleanup for
 * a failed or repeated Open. RefreshSize reads the window size in points and pixels and passes the
 * pixels to Screen, so it has to run after each resize.
 */
#include "engine/platform/sdl/Window.h"

#include <charconv>
#include <cstdlib>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace engine {

// Reads sizes such as "1280x720". Both numbers must fill their side completely, so "1280x",
// "1280x720p" and "1280 x720" are refused, as is a side outside 16 to 16384. w and h are written
// only on success, so callers can preset defaults.
bool WindowOptions::ParseSize(std::string_view text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int pw = 0, ph = 0;
    auto r1 = std::from_chars(text.data(), text.data() + x, pw);
    auto r2 = std::from_chars(text.data() + x + 1, text.data() + text.size(), ph);
    if (r1.ec != std::errc() || r1.ptr != text.data() + x || r2.ec != std::errc() ||
        r2.ptr != text.data() + text.size())
        return false;
    if (pw < 16 || ph < 16 || pw > 16384 || ph > 16384) return false;
    w = pw;
    h = ph;
    return true;
}

// w and h are in window points, dw and dh in drawable pixels; the two differ on high-density
// displays. videoInit records that Close has a video start to give back.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoInit = false;
    bool offscreen = false;
    bool gles = true;
    bool noDisplay = false;
    std::string failure;
    int major = 0, minor = 0;
    int w = 0, h = 0, dw = 0, dh = 0;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { Close(); }

namespace {

// SDL chooses the pixel format when the window is created, so this has to run before
// SDL_CreateWindow. The reset drops what an earlier attempt asked for.
void SetContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    // The renderer draws into its own multisampled framebuffer and resolves
    // finished frames into this one, so it needs colour only.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

bool Window::Open(const WindowOptions& o) {
    Close();
    Impl& m = *impl_;
    m.offscreen = o.offscreen;

    m.noDisplay = false;
    m.failure.clear();
    // Records why opening failed and returns false for the caller to pass on. noDisplay separates
    // a missing or unreachable display from the other failures.
    auto fail = [&m](std::string why, bool noDisplay) {
        m.failure = std::move(why);
        m.noDisplay = noDisplay;
        return false;
    };

    // Offscreen means no display at all, even when one is around; an explicit
    // SDL_VIDEODRIVER still wins.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string display = DisplayName();
    if (o.offscreen && !asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#ifdef __EMSCRIPTEN__
    // In the browser the page's canvas is the display.
    const bool checkDisplay = false;
#else
    const bool checkDisplay = !o.offscreen && !asked;
#endif
    if (checkDisplay) {
        // Left to itself SDL falls back to its offscreen driver when no
        // display answers, and the game would run where nobody sees it.
        if (display.empty()) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)", true);
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        bool hasX = x && *x, hasWayland = wl && *wl;
        // The driver is named only when exactly one display variable is set: DISPLAY alone gives
        // x11. With both set, SDL makes its own choice.
        if (hasX != hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX ? "x11" : "wayland");
    }
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // The hint would outlive this call, and an offscreen Open would then push a later on-screen
    // one offscreen too.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (rc != 0) {
        std::string why = SDL_GetError();
        if (checkDisplay) return fail("the display " + display + " could not be opened (" + why + ")", true);
        return fail("SDL video could not start (" + why + ")", false);
    }
    // A successful start is not proof of a display, so the driver that SDL really picked is
    // checked.
    if (checkDisplay) {
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            // videoInit is not set yet, so Close would not give this start back.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail("the display " + display + " could not be opened", true);
        }
    }
    m.videoInit = true;

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else {
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }

    std::string why;
    // The window is rebuilt for each profile because its pixel format is fixed at creation.
    // desktopGl skips the ES attempt, and why keeps the reason of the last attempt that failed.
    for (bool gles : {true, false}) {
        if (gles && o.desktopGl) continue;
        SetContextAttributes(gles);
        m.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                    o.height, flags);
        if (!m.window) {
            why = std::string("the window could not be created (") + SDL_GetError() + ")";
            continue;
        }
        m.context = SDL_GL_CreateContext(m.window);
        if (m.context) {
            m.gles = gles;
            break;
        }
        why = std::string("no OpenGL ES 3.0 or OpenGL 3.3 context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
    }
    if (!m.context) {
        // Any window is already destroyed here; this gives back the video subsystem.
        Close();
        return fail(why, false);
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &m.major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &m.minor);
    if (!m.gles && !o.desktopGl)
        spdlog::info("OpenGL ES is not available; using desktop OpenGL {}.{} core", m.major, m.minor);
    // Offscreen frames go as fast as they are drawn.
    SDL_GL_SetSwapInterval(o.vsync && !o.offscreen ? 1 : 0);
    // Screen gets its size before Open returns, so the first frame can rely on it.
    RefreshSize();
    return true;
}

// The context goes before its window, and the video subsystem last. Cleared pointers and flag make
// a second call do nothing. The sizes, GL version and failure text keep their last values.
void Window::Close() {
    Impl& m = *impl_;
    if (m.context) SDL_GL_DeleteContext(m.context);
    if (m.window) SDL_DestroyWindow(m.window);
    m.context = nullptr;
    m.window = nullptr;
    if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m.videoInit = false;
}

// Lists the display variables that are set, for error messages, such as
// "WAYLAND_DISPLAY=wayland-0, DISPLAY=:0". An empty variable counts as unset, and an empty result
// means there is no display to try.
std::string Window::DisplayName() {
    std::string out;
    for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        if (!out.empty()) out += ", ";
        out += std::string(var) + "=" + v;
    }
    return out;
}

bool Window::noDisplay() const { return impl_->noDisplay; }
const std::string& Window::failure() const { return impl_->failure; }
// The context is the last thing Open creates, so having one implies a window as well.
bool Window::isOpen() const { return impl_->context != nullptr; }
bool Window::offscreen() const { return impl_->offscreen; }
bool Window::isGles() const { return impl_->gles; }
int Window::glMajor() const { return impl_->major; }
int Window::glMinor() const { return impl_->minor; }
void* Window::GetProcAddress(const char* name) const { return SDL_GL_GetProcAddress(name); }

void Window::MakeCurrent() const {
    if (impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

void Window::SwapBuffers() const {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

int Window::width() const { return impl_->w; }
int Window::height() const { return impl_->h; }
int Window::drawableWidth() const { return impl_->dw; }
int Window::drawableHeight() const { return impl_->dh; }

void Window::RefreshSize() {
    Impl& m = *impl_;
    // Without a window the last known sizes stay, and Screen is left alone.
    if (!m.window) return;
    SDL_GetWindowSize(m.window, &m.w, &m.h);
    SDL_GL_GetDrawableSize(m.window, &m.dw, &m.dh);
    // If no drawable size is reported, one pixel per point is assumed, so Screen does not get an
    // empty size while the window has one.
    if (m.dw <= 0 || m.dh <= 0) {
        m.dw = m.w;
        m.dh = m.h;
    }
    Screen::SetSize(m.dw, m.dh);
}

// SDL gives no window the id 0, so it can stand for a closed one.
uint32_t Window::id() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

std::string Window::videoDriver() const {
    // Asked only while this object holds the video subsystem; otherwise the name is empty.
    const char* d = impl_->videoInit ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

}  // namespace engine
