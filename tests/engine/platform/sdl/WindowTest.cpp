/*
 * Checks the size parser and the SDL window from open to close. Size strings are taken or refused
 * as a whole, an offscreen window passes its size on to Screen, and a failed open is read back
 * through failure() and noDisplay(). The last test changes the process environment, so it puts
 * SDL_VIDEODRIVER back before its final checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/sdl/Window.h"

using namespace engine;

TEST(WindowTest, ParsesWindowSizes) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    const Case cases[] = {{"540x960", true, 540, 960}, {"1080x1920", true, 1080, 1920}, {"540", false, 0, 0},
                          {"x960", false, 0, 0},       {"540x", false, 0, 0},          {"54ox960", false, 0, 0},
                          {"540x960x2", false, 0, 0},  {"8x8", false, 0, 0},           {"-540x960", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 1, a width no accepted case has, so a refused parse that wrote to w would
        // show.
        int w = 1, h = 1;
        EXPECT_EQ(WindowOptions::ParseSize(c.text, w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            EXPECT_EQ(w, 1);  // left alone
        }
    }
}

TEST(WindowTest, OffscreenWindowSetsTheScreenSize) {
    Window w;
    WindowOptions o;
    o.offscreen = true;
    o.width = 200;
    o.height = 320;
    ASSERT_TRUE(w.Open(o));
    EXPECT_TRUE(w.isOpen());
    EXPECT_TRUE(w.isGles());
    EXPECT_GE(w.glMajor(), 3);
    EXPECT_EQ(w.drawableWidth(), 200);
    EXPECT_EQ(w.drawableHeight(), 320);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 320);
    EXPECT_NE(w.GetProcAddress("glClear"), nullptr);
    w.Close();
    EXPECT_FALSE(w.isOpen());
}

// The window says why it failed and leaves telling the player to its caller
// (the game stops with one line; tools print their own).
TEST(WindowTest, AFailedOpenSaysWhyAndLogsNothing) {
    Log::Init(true);
    // Drops lines captured earlier, so the emptiness check below sees only what this test logs.
    Log::ClearCaptured();
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards old only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Window w;
    EXPECT_FALSE(w.Open({}));
    EXPECT_FALSE(w.isOpen());
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(Log::TakeCaptured().empty());
    EXPECT_NE(w.failure().find("SDL video could not start"), std::string::npos) << w.failure();
    // A driver asked for by name is not a missing display.
    EXPECT_FALSE(w.noDisplay());
}
