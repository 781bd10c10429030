// A new engine starts on clean process-wide state, whatever the one before it
// (or a test) left there: clock, pointer, screen, device and tween manager.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceServices.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

// Leaves every kind of process-wide state changed, with the first engine still
// running or already gone.
void Dirty(Engine& first) {
    first.AddSystem(std::make_unique<TweenSystem>());
    first.RunFrames(5);
    Input::PointerPress({120, 340});
    Input::BackKey();
    Screen::SetSize(1080, 2400);
    Screen::SetSafeArea(Rect{0, 60, 1080, 2250});
    DeviceServices::Instance().Vibrate();
    DeviceServices::Instance().OpenURL("https://example.org/");
    DeviceServices::Instance().SetSystemLanguageText("de_DE");
}

void ExpectClean() {
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::timeAsDouble(), 0.0);
    EXPECT_EQ(Time::realtimeAsDouble(), 0.0);
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_FALSE(Input::pointerPressedThisFrame());
    EXPECT_FALSE(Input::backPressedThisFrame());
    EXPECT_EQ(Input::pointerPosition().x, 0.0f);
    EXPECT_EQ(Input::pointerPosition().y, 0.0f);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
    EXPECT_EQ(DeviceServices::Instance().vibrateCount(), 0);
    EXPECT_EQ(DeviceServices::Instance().openUrlCount(), 0);
    EXPECT_NE(DeviceServices::Instance().systemLanguageText(), "de_DE");
}

}  // namespace

TEST(EngineState, ASecondEngineStartsCleanAfterTheFirstIsGone) {
    auto first = std::make_unique<Engine>(true);
    Dirty(*first);
    first.reset();
    Engine second(true);
    ExpectClean();
    EXPECT_EQ(Engine::Current(), &second);
}

TEST(EngineState, ASecondEngineStartsCleanWhileTheFirstStillRuns) {
    Engine first(true);
    Dirty(first);
    TweenManager* firstTweens = &TweenManager::Current();
    Engine second(true);
    ExpectClean();
    EXPECT_EQ(Engine::Current(), &second);
    // The first engine's tween manager is not the new engine's.
    EXPECT_NE(&TweenManager::Current(), firstTweens);
}
