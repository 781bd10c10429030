// SDL events pushed into the queue come out as engine::Input and engine state.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/platform/sdl/InputSystem.h"

using namespace engine;

class InputSystemTest : public ::testing::Test {
protected:
    // Input, Screen and the SDL queue are shared by the whole process, so what an earlier test
    // left must be cleared. The 540 by 960 screen is the basis of the positions expected below.
    void SetUp() override {
        Screen::SetSize(540, 960);
        Input::Reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { Input::Reset(); }

    // SDL copies the event into its queue, so the caller's local may go. A result of 0 means that
    // a filter dropped it, which fails here as an error does.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The default device 0 stands for an ordinary mouse. Passing SDL_TOUCH_MOUSEID imitates the
    // mouse events SDL derives from touches.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    // Finger positions are fractions of the window from 0 to 1 with y pointing down, unlike the
    // pixels of the mouse events.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    void Key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }

    // One frame's input: the edges of the last frame end with it, as the engine ends them.
    void Frame() {
        // Must come before polling: the other way round it would wipe the presses and releases
        // just read.
        Input::BeginFrame();
        input.PollInput();
    }

    // Declared before input, which is built from it and must not outlive it.
    Engine engine{true};
    InputSystem input{engine, nullptr};
};

TEST_F(InputSystemTest, APressFedBetweenFramesReachesTheFrameThatPolls) {
    // The automation driver presses, then runs a frame, which polls SDL first.
    Input::BeginFrame();
    Input::PointerPress({20, 30});
    // Polling an empty queue must not clear the press fed in above; only BeginFrame ends such
    // edges.
    input.PollInput();
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    EXPECT_TRUE(Input::pointerDown());
}

TEST_F(InputSystemTest, MouseIsThePointerWithTheOriginAtTheBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Frame();
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    EXPECT_TRUE(Input::pointerDown());
    // SDL counts y from the top, so 200 becomes 960 - 200 = 760.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 760}));

    Motion(150, 260);
    Frame();
    EXPECT_FALSE(Input::pointerPressedThisFrame());
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{150, 700}));

    Mouse(SDL_MOUSEBUTTONUP, 160, 300);
    Frame();
    EXPECT_TRUE(Input::pointerReleasedThisFrame());
    EXPECT_FALSE(Input::pointerDown());
    // The release carries its own position and moves the pointer without a motion event: 960 - 300
    // = 660.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{160, 660}));
}

TEST_F(InputSystemTest, PressAndReleaseInOneFrameAreBothSeen) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Mouse(SDL_MOUSEBUTTONUP, 10, 10);
    Frame();
    // Press and release are kept as separate flags, so a tap shorter than a frame is seen even
    // though the pointer ends up not held.
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    EXPECT_TRUE(Input::pointerReleasedThisFrame());
    EXPECT_FALSE(Input::pointerDown());
}

TEST_F(InputSystemTest, FirstTouchIsThePointerAndOtherFingersAreNot) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Frame();
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    // Half of 540 is 270, and a quarter down from the top leaves 0.75 * 960 = 720.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{270, 720}));

    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger
    Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    // The mouse events SDL makes up from touches would count the touch twice.
    Mouse(SDL_MOUSEBUTTONUP, 1, 1, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_FALSE(Input::pointerReleasedThisFrame());
    // Follows finger 7 alone: 0.25 * 540 = 135 and 0.5 * 960 = 480.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{135, 480}));

    Finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    Frame();
    EXPECT_TRUE(Input::pointerDown());
    Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::pointerReleasedThisFrame());
    EXPECT_FALSE(Input::pointerDown());
    // The next first finger is the pointer again.
    Finger(SDL_FINGERDOWN, 9, 0, 1);
    Frame();
    EXPECT_TRUE(Input::pointerPressedThisFrame());
    // Finger 9 touches at x 0 and y 1, the bottom left corner, which is the origin after the flip.
    EXPECT_EQ(Input::pointerPosition(), (Vector2{0, 0}));
}

TEST_F(InputSystemTest, EscapeAndAndroidBackAreTheBackKey) {
    struct Case {
        SDL_Keycode sym;
        bool repeat;
        bool back;
    };
    // The third case is Escape as a key repeat: holding the key must not count as pressing it
    // again.
    const Case cases[] = {{SDLK_ESCAPE, false, true}, {SDLK_AC_BACK, false, true}, {SDLK_ESCAPE, true, false},
                          {SDLK_SPACE, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        Key(c.sym, c.repeat);
        Frame();
        EXPECT_EQ(Input::backPressedThisFrame(), c.back);
        // A frame without new events, to show that the press lasts for one frame only.
        Frame();
        EXPECT_FALSE(Input::backPressedThisFrame());
    }
}

TEST_F(InputSystemTest, FocusAndMinimisingPauseTheEngine) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_TRUE(engine.paused());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_FALSE(engine.paused());

    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_TRUE(engine.paused());
    // Focus back while still minimised: still paused.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_TRUE(engine.paused());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    // Focus had already come back, so restoring the window removes the last reason to pause. Lost
    // focus and minimising must therefore be tracked separately.
    EXPECT_FALSE(engine.paused());

    SDL_Event bg{};
    bg.type = SDL_APP_DIDENTERBACKGROUND;
    Push(bg);
    Frame();
    EXPECT_TRUE(engine.paused());
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    Push(bg);
    Frame();
    EXPECT_FALSE(engine.paused());
}

TEST_F(InputSystemTest, QuitAsksTheEngineToStop) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    // The request is still in the queue at this point and reaches the engine only through the
    // poll.
    EXPECT_FALSE(engine.quitRequested());
    Frame();
    EXPECT_TRUE(engine.quitRequested());
}
