/*
 * Runs coroutines of a test component through engine frames and checks when each resumes and what
 * ends it. The coroutines write to a log around their waits, so its last entry and its size show
 * how far they got. Starting one runs it to its first wait at once; after that it moves on only as
 * the engine's frames run. The tests cover game time, real time, frames and conditions, then
 * deactivation, destruction and stopping through a handle.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/app/Engine.h"

using namespace engine;

namespace {

class Sequencer : public Component {
public:
    std::vector<std::string> log;
    bool flag = false;

    Coroutine GameWait(float s) {
        log.push_back("game:begin");
        co_await WaitForSeconds(s);
        log.push_back("game:end");
    }
    Coroutine RealWait(float s) {
        log.push_back("real:begin");
        co_await WaitForSecondsRealtime(s);
        log.push_back("real:end");
    }
    Coroutine Frames() {
        for (int i = 0; i < 3; ++i) {
            log.push_back("frame" + std::to_string(i));
            co_await NextFrame();
        }
    }
    Coroutine Until() {
        // The lambda reads flag through this, so a change made by the test between frames is seen
        // at a later check.
        co_await WaitUntil([this] { return flag; });
        log.push_back("until:end");
    }
    // Takes a pointer because the first part runs inside StartCoroutine, before the caller has a
    // handle to store. The handle is read only after the first wait, when it has been assigned,
    // and it must live as long as the coroutine.
    Coroutine StopsItself(CoroutineHandle* self) {
        log.push_back("self:begin");
        co_await NextFrame();
        StopCoroutine(*self);
        log.push_back("self:after-stop");  // runs on: the stop takes effect at the next wait
        co_await NextFrame();
        log.push_back("self:never");
    }
};

class CoroutineTest : public ::testing::Test {
protected:
    Engine engine{true};
    // Members are initialised in order of declaration, so engine has to stand above this one.
    Sequencer* seq = engine.scene().CreateGameObject("S")->AddComponent<Sequencer>();
};

TEST_F(CoroutineTest, GameTimeWaitIgnoresRealTimeAndViceVersa) {
    seq->StartCoroutine(seq->GameWait(1.0f));
    seq->StartCoroutine(seq->RealWait(1.0f));
    EXPECT_EQ(seq->log, (std::vector<std::string>{"game:begin", "real:begin"})) << "runs to the first wait at once";

    // Game clock stands still (as while paused), real time runs.
    for (int i = 0; i < 70; ++i) engine.RunFrame(0.0f, 1.0f / 60);
    // 70 frames of 1/60 s make about 1.17 s of real time and no game time, so only the real-time
    // wait of 1 s is over.
    EXPECT_EQ(seq->log.back(), "real:end");
    EXPECT_EQ(seq->log.size(), 3u);

    engine.RunFor(0.9f);
    EXPECT_EQ(seq->log.size(), 3u);
    // Brings game time to about 1.1 s, past the wait of 1 s that 0.9 s had not reached.
    engine.RunFor(0.2f);
    EXPECT_EQ(seq->log.back(), "game:end");
}

TEST_F(CoroutineTest, NextFrameAndUntil) {
    seq->StartCoroutine(seq->Frames());
    seq->StartCoroutine(seq->Until());
    // Until logs nothing before its wait, so only the first entry of Frames is there.
    EXPECT_EQ(seq->log, std::vector<std::string>{"frame0"});
    engine.RunFrames(1);
    EXPECT_EQ(seq->log.back(), "frame1");
    // More frames than the loop needs: its last wait ends without an entry, so the log stays at
    // frame2.
    engine.RunFrames(5);
    EXPECT_EQ(seq->log.back(), "frame2");
    seq->flag = true;
    engine.RunFrames(1);
    EXPECT_EQ(seq->log.back(), "until:end");
    EXPECT_EQ(engine.scene().coroutines().Count(), 0u);
}

TEST_F(CoroutineTest, EndsWhenObjectDeactivatedOrDestroyed) {
    seq->StartCoroutine(seq->GameWait(0.5f));
    // Deactivation ends the coroutine for good. Activating the object again does not revive it,
    // though the second that follows would cover the 0.5 s wait.
    seq->gameObject()->SetActive(false);
    seq->gameObject()->SetActive(true);
    engine.RunFor(1.0f);
    EXPECT_EQ(seq->log, std::vector<std::string>{"game:begin"}) << "a deactivated sequence never resumes";

    seq->StartCoroutine(seq->GameWait(0.5f));
    EXPECT_EQ(engine.scene().coroutines().Count(), 1u);
    engine.scene().DestroyImmediate(seq->gameObject());
    // The count drops with the destruction itself, before another frame runs.
    EXPECT_EQ(engine.scene().coroutines().Count(), 0u);
    engine.RunFor(1.0f);  // must not touch the destroyed component
}

TEST_F(CoroutineTest, DisablingTheComponentDoesNotStopIt) {
    seq->StartCoroutine(seq->GameWait(0.1f));
    seq->SetEnabled(false);
    engine.RunFor(0.2f);
    EXPECT_EQ(seq->log.back(), "game:end");
}

TEST_F(CoroutineTest, StopThroughHandle) {
    CoroutineHandle h = seq->StartCoroutine(seq->GameWait(0.1f));
    ASSERT_TRUE(h);
    seq->StopCoroutine(h);
    engine.RunFor(0.5f);
    EXPECT_EQ(seq->log, std::vector<std::string>{"game:begin"});

    CoroutineHandle self;
    self = seq->StartCoroutine(seq->StopsItself(&self));
    engine.RunFrames(5);
    EXPECT_EQ(seq->log.back(), "self:after-stop");
}

TEST_F(CoroutineTest, CannotStartOnInactiveObject) {
    seq->gameObject()->SetActive(false);
    CoroutineHandle h = seq->StartCoroutine(seq->GameWait(0.1f));
    // The start is refused outright: the handle is empty and not even the part before the first
    // wait has run.
    EXPECT_FALSE(h);
    EXPECT_TRUE(seq->log.empty());
}

}  // namespace
