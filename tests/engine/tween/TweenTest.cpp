/*
 * Plays tweens against a clock the tests move by hand and checks values, callbacks and lifetimes
 * at exact moments. The fixture makes its own TweenManager current, the static Tween functions
 * register with it, and Step passes it seconds, so nothing moves between steps. Lambdas capture
 * local variables by reference, so a tween must be over or no longer updated when those go out of
 * scope. The last test uses no fixture: there an Engine with a TweenSystem supplies the time from
 * its frame loop.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

// Anything with color() / SetColor() can fade; a UI graphic is one such thing.
class FakeGraphic : public Component {
public:
    const Color& color() const { return c_; }
    void SetColor(const Color& c) { c_ = c; }

private:
    Color c_ = Color::White();
};

class TweenTest : public ::testing::Test {
protected:
    // The Tween functions take no manager, so one must be current before a test makes a tween.
    // TearDown clears it before the member is destroyed, so no pointer to a dead manager stays
    // behind.
    void SetUp() override { TweenManager::SetCurrent(&manager); }
    void TearDown() override { TweenManager::SetCurrent(nullptr); }
    // Makes separate updates, not one long one: Step(0.5f, 5) is five frames of half a second, and
    // callbacks such as OnUpdate depend on that number.
    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) manager.Update(dt);
    }
    Transform* Object(const char* name) { return scene.CreateGameObject(name)->transform(); }

    Scene scene{"Tweens", true};
    TweenManager manager;
};

TEST_F(TweenTest, FloatRunsWithTheDefaultEasing) {
    float v = -1;
    Tween t = Tween::Float(0, 10, 1.0f, [&](float x) { v = x; });
    EXPECT_EQ(v, -1);  // nothing before the first update
    Step(0.5f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, and 0.75 of 10 is 7.5.
    EXPECT_NEAR(v, 7.5f, 1e-4f);  // OutQuad
    Step(0.5f);
    // Compared exactly: a finished tween must land on its end value, with no rounding left over.
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(manager.activeCount(), 0u);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenPlayBegins) {
    float value = 0;
    Tween t = Tween::To<float>([&] { return value; }, [&](const float& x) { value = x; }, 10.0f, 1.0f)
                  .SetDelay(0.5f)
                  .SetEase(Ease::Linear);
    Step(0.4f);
    value = 4;  // changed during the delay
    EXPECT_FALSE(t.IsPlaying());
    Step(0.2f);  // 0.1 s into the tween
    // 0.6 s have passed and 0.5 s were delay, so a tenth of the way from 4 to 10 is done: 4.6. Had
    // the start been read when the tween was made, the value would be 1.
    EXPECT_NEAR(value, 4 + 6 * 0.1f, 1e-4f);
    Step(0.9f);
    EXPECT_EQ(value, 10);
}

// Each loop lasts one second, so the whole part of time is the number of finished loops. A loops
// value of -1 means endless.
struct LoopCase {
    LoopType type;
    int loops;
    float time;
    float expect;
};

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    // In Yoyo, odd loops run backwards: at 101.25 s loop 101 is a quarter done and gives 0.75,
    // while at 100.25 s loop 100 gives 0.25. Past the end the last value stays: 1 after three yoyo
    // loops, 0 after two.
    const LoopCase cases[] = {
        {LoopType::Restart, 3, 0.25f, 0.25f}, {LoopType::Restart, 3, 1.25f, 0.25f}, {LoopType::Restart, 3, 2.75f, 0.75f},
        {LoopType::Restart, 3, 9.0f, 1.0f},   {LoopType::Yoyo, 3, 1.25f, 0.75f},    {LoopType::Yoyo, 3, 2.25f, 0.25f},
        {LoopType::Yoyo, 3, 9.0f, 1.0f},      {LoopType::Yoyo, 2, 9.0f, 0.0f},      {LoopType::Yoyo, -1, 100.25f, 0.25f},
        {LoopType::Yoyo, -1, 101.25f, 0.75f}, {LoopType::Restart, -1, 50.5f, 0.5f},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::Yoyo ? " yoyo @" : " restart @") +
                     std::to_string(c.time));
        float v = -1;
        Tween t = Tween::Float(0, 1, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        // Steps of a quarter second, as frames would come.
        int n = static_cast<int>(c.time / 0.25f + 0.5f);
        // A quarter is exact in binary, so even the 405 steps to 101.25 s add up without drift.
        Step(0.25f, n);
        EXPECT_NEAR(v, c.expect, 1e-4f);
        EXPECT_EQ(t.IsActive(), c.loops < 0 || c.time < c.loops);
        // Needed for the endless cases: the tween writes to v, which ends with this pass of the
        // loop, while the manager lives on into the next case.
        t.Kill();
    }
}

TEST_F(TweenTest, YoyoPlaysTheCurveBackwards) {
    float v = 0;
    Tween::Float(0, 1, 1.0f, [&](float x) { v = x; }).SetLoops(2, LoopType::Yoyo);  // OutQuad
    Step(1.25f);
    // The second loop is a quarter done, so it shows the curve at 0.75, which is 0.9375. Easing
    // the way back afresh would give 1 - 0.4375 = 0.5625.
    EXPECT_NEAR(v, EaseValue(Ease::OutQuad, 0.75f), 1e-4f);
}

TEST_F(TweenTest, CallbacksComeInOrder) {
    std::vector<std::string> log;
    Tween::Float(0, 1, 1.0f, [](float) {})
        .SetLoops(2)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { log.push_back("update"); })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    // Two loops of one second take four of the five steps. The second and fourth end a loop, where
    // the update is reported before the step; the fifth finds the tween gone and adds nothing.
    Step(0.5f, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "step", "update", "update", "update", "step",
                                             "complete", "kill"}));
}

// A callback that throws is logged; the tween runs on to its end as if the
// callback had returned.
TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweenRunsOn) {
    Log::Init(true);
    // Drops lines left by earlier tests, so that the count at the end is exact.
    Log::ClearCaptured();
    std::vector<std::string> log;
    Tween::Float(0, 1, 1.0f, [](float) {})
        .OnUpdate([&] {
            log.push_back("update");
            throw std::runtime_error("boom");
        })
        .OnComplete([&] {
            log.push_back("complete");
            throw std::runtime_error("boom");
        })
        .OnKill([&] { log.push_back("kill"); });
    EXPECT_NO_THROW(Step(0.5f, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "complete", "kill"}));
    EXPECT_EQ(manager.activeCount(), 0u);
    auto lines = Log::TakeCaptured();
    // Two updates and one completion throw; the kill callback does not.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: A tween callback failed: boom"), 3);
}

TEST_F(TweenTest, OneLongUpdateCrossesSeveralLoops) {
    int steps = 0;
    float v = 0;
    Tween t = Tween::Float(0, 1, 1.0f, [&](float x) { v = x; })
                  .SetEase(Ease::Linear)
                  .SetLoops(5)
                  .OnStepComplete([&] { ++steps; });
    // A single update of 3.5 s passes three loop ends. Each is reported, and the remaining half
    // second is played into the fourth loop.
    Step(3.5f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t.CompletedLoops(), 3);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    std::vector<std::string> log;
    float a = 0, b = 0;
    Tween ta = Tween::Float(0, 1, 1.0f, [&](float x) { a = x; })
                   .OnComplete([&] { log.push_back("a:complete"); })
                   .OnKill([&] { log.push_back("a:kill"); });
    Tween tb = Tween::Float(0, 1, 1.0f, [&](float x) { b = x; })
                   .SetLoops(2, LoopType::Yoyo)
                   .OnComplete([&] { log.push_back("b:complete"); })
                   .OnKill([&] { log.push_back("b:kill"); });
    Step(0.25f);
    const float aBefore = a;
    // A plain Kill leaves the value where it is and reports only the kill. Kill(true) first jumps
    // to the end of all loops and reports completion before the kill.
    ta.Kill();
    tb.Kill(true);
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(b, 0);  // a back-and-forth pair of loops ends where it started
    EXPECT_EQ(log, (std::vector<std::string>{"a:kill", "b:complete", "b:kill"}));
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    Step(1.0f);
    EXPECT_EQ(a, aBefore);
    ta.Kill(true);  // already over: nothing more
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensWithoutCallbacks) {
    Transform* t = Object("Box");
    std::vector<std::string> log;
    Tween tw = Tween::Scale(t, 2.0f, 1.0f)
                   .OnUpdate([&] { log.push_back("update"); })
                   .OnComplete([&] { log.push_back("complete"); })
                   .OnKill([&] { log.push_back("kill"); });
    Step(0.5f);
    ASSERT_EQ(log.size(), 1u);
    // Destroyed at once and not at the end of a frame, so the very next update already meets a
    // dead target.
    scene.DestroyImmediate(t->gameObject());
    Step(0.5f);
    Step(0.5f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(manager.activeCount(), 0u);
    // The handle outlives both target and tween. Asking it to complete must neither write to the
    // destroyed transform nor run a callback.
    tw.Kill(true);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenTest, DestroyingTheOwnerFromACallbackStopsTheRest) {
    GameObject* owner = scene.CreateGameObject("Owner");
    std::vector<std::string> log;
    // The last argument ties the tween to an object although its setter does not touch one, so the
    // tween ends with that object.
    Tween::Float(0, 1, 1.0f, [](float) {}, owner)
        .OnUpdate([&] {
            log.push_back("update");
            scene.DestroyImmediate(owner);
        })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); });
    // This one update reaches the end, so update, step and complete are all due in it. The first
    // callback destroys the owner, so the manager has to check again before each of the others.
    Step(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));
}

TEST_F(TweenTest, KillAllOfATarget) {
    Transform* a = Object("A");
    Transform* b = Object("B");
    Tween::Scale(a, 2.0f, 1.0f);
    Tween::LocalMoveX(a, 5.0f, 1.0f);
    Tween tb = Tween::Scale(b, 2.0f, 1.0f);
    // Counts the tweens of this target only, whatever they animate; the one on b runs on.
    EXPECT_EQ(Tween::KillAll(a), 2);
    Step(1.0f);
    EXPECT_EQ(a->localScale(), Vector3::One());
    EXPECT_EQ(b->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Tween::KillAll(a), 0);
    // With complete, they jump to their ends.
    Tween::LocalMoveY(a, 7.0f, 3.0f);
    // Completes a tween that has never been updated, so the jump to 7 needs neither a first update
    // nor the 3 s.
    EXPECT_EQ(Tween::KillAll(a, true), 1);
    EXPECT_EQ(a->localPosition().y, 7);
}

TEST_F(TweenTest, TransformTweensMoveScaleAndTurn) {
    Transform* parent = Object("Parent");
    parent->SetLocalPosition({100, 0, 0});
    Transform* t = scene.CreateGameObject("Child", parent->gameObject())->transform();
    t->SetLocalPosition({1, 2, 3});

    Tween::LocalMoveY(t, 12.0f, 1.0f).SetEase(Ease::Linear);
    Tween::Scale(t, Vector3{3, 1, 1}, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    // Half of the linear way: y goes from 2 to 12 and is at 7, scale x goes from 1 to 3 and is at
    // 2. The other axes keep their values.
    EXPECT_EQ(t->localPosition(), (Vector3{1, 7, 3}));
    EXPECT_EQ(t->localScale(), (Vector3{2, 1, 1}));
    Step(0.5f);

    // Move works in world space. With the parent at x 100, world x 0 means local x -100.
    Tween::Move(t, Vector3{0, 0, 0}, 1.0f);
    Step(1.0f);
    EXPECT_NEAR(t->position().x, 0, 1e-4f);
    EXPECT_NEAR(t->localPosition().x, -100, 1e-4f);

    // 350° to 10° about z: the short way through 0°, not back through 180°.
    t->SetLocalEulerAngles({0, 0, 350});
    Tween::LocalRotate(t, Vector3{0, 0, 10}, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Identity()), 0.05f);
    Step(0.5f);
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 0, 10)), 0.05f);

    // Beyond360 turns by the numbers: 0° to 360° passes 180°.
    t->SetLocalEulerAngles({0, 0, 0});
    // 0° and 360° are the same rotation, so the short way would not turn at all; here the angles
    // themselves are interpolated.
    Tween::LocalRotate(t, Vector3{0, 0, 360}, 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 0, 180)), 0.05f);
}

TEST_F(TweenTest, FromStartsAtOnceAndRelativeCountsFromTheStart) {
    Transform* t = Object("Body");
    Tween::Scale(t, 1.0f, 0.5f).From(0.5f);
    // Checked before any update: From sets the start value immediately, so an object never shows
    // at its old size for a frame. The tween then runs to the 1 passed to Scale.
    EXPECT_EQ(t->localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    Step(0.5f);
    EXPECT_EQ(t->localScale(), Vector3::One());

    t->SetLocalPosition({50, 0, 0});
    // The target value counts as an offset: 50 + 100 = 150.
    Tween::LocalMoveX(t, 100.0f, 1.0f).SetRelative();
    Step(1.0f);
    EXPECT_EQ(t->localPosition().x, 150);
}

TEST_F(TweenTest, FadeWorksOnAnythingWithAColour) {
    FakeGraphic* g = scene.CreateGameObject("G")->AddComponent<FakeGraphic>();
    g->SetColor({1, 0, 0, 1});
    Tween::Fade(g, 0.0f, 1.0f);
    Step(0.5f);
    // OutQuad has covered 0.75 of the way from 1 to 0.
    EXPECT_NEAR(g->color().a, 0.25f, 1e-4f);
    EXPECT_EQ(g->color().r, 1);
    // The fade still has half a second to run beside this tween. Both write alpha, so only red and
    // blue are checked afterwards.
    Tween::ColorTo(g, Color{0, 0, 1, 1}, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(g->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(g->color().b, 0.5f, 1e-4f);
}

TEST_F(TweenTest, TweensMadeDuringAnUpdateStartWithTheNextOne) {
    float second = -1;
    // The inner tween is made while the manager is going through its list, so adding to that list
    // during an update must not upset it.
    Tween::Float(0, 1, 0.5f, [](float) {}).OnComplete([&] {
        Tween::Float(0, 1, 1.0f, [&](float x) { second = x; }).SetEase(Ease::Linear);
    });
    Step(0.5f);
    EXPECT_EQ(second, -1);
    Step(0.25f);
    // Its clock starts with the update after the one that made it, so only 0.25 s count.
    EXPECT_NEAR(second, 0.25f, 1e-4f);
}

TEST_F(TweenTest, PauseZeroLengthAndEndlessZeroLength) {
    float v = 0;
    Tween t = Tween::Float(0, 1, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear);
    Step(0.25f);
    t.Pause();
    Step(0.5f);
    // The time spent paused is lost, not saved up: after Play the tween goes on from 0.25.
    EXPECT_NEAR(v, 0.25f, 1e-4f);
    t.Play();
    Step(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-4f);

    float z = 0;
    Tween zero = Tween::Float(0, 3, 0.0f, [&](float x) { z = x; });
    Step(0.01f);
    EXPECT_EQ(z, 3);
    EXPECT_FALSE(zero.IsActive());

    int steps = 0;
    // Each loop takes no time, so fitting in as many as the elapsed time allows would never
    // finish. One loop is counted per update, three in all.
    Tween endless = Tween::Float(0, 1, 0.0f, [](float) {}).SetLoops(-1).OnStepComplete([&] { ++steps; });
    Step(1.0f, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(TweenTest, NullTargetsGiveInertHandles) {
    // The handle must still accept the whole chain of settings, so callers need no null check.
    // FAIL shows that completion is not reported, even by Kill(true).
    Tween t = Tween::Scale(nullptr, 2.0f, 1.0f).SetEase(Ease::OutBack).OnComplete([] { FAIL(); });
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
    Step(1.0f);
}

TEST(TweenSystem, AdvancesOnTheGameClockInTheFrameLoop) {
    Engine engine(true);
    engine.AddSystem(std::make_unique<TweenSystem>());
    Transform* t = engine.scene().CreateGameObject("Box")->transform();
    Tween::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
    // Frames need not add up to exactly half a second, hence the wider tolerance. The second run
    // goes to 1.1 s, safely past the end, so the final value can be compared exactly.
    engine.RunFor(0.5f);
    EXPECT_NEAR(t->localPosition().x, 5, 0.01f);
    engine.RunFor(0.6f);
    EXPECT_EQ(t->localPosition().x, 10);
}

}  // namespace
