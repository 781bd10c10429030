/*
 * Pins down when the scheduler runs frame entries, timers and every-step callbacks, and how it
 * copes with callbacks that throw, add or remove entries, or lose their target. Probe components
 * write labels into a shared log; a test sets the game clock by hand, runs one update and compares
 * the log with the expected order. Because the clock is global, it is reset before and after each
 * test. Two parameterised suites cover frame intervals and removal during a pass, and the
 * remaining tests look at the pending lists and their IDs.
 */
#include "core/Scheduler.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using engine::Time;
using OnScheduler = Scheduler::OnScheduler;

// A callback target that logs its label and then runs an optional action.
class Probe : public engine::Component {
public:
    std::string label;
    // May stay null, in which case the probe runs its action without logging.
    std::vector<std::string>* log = nullptr;
    std::function<void()> action;

    void Run() {
        // Logged before the action, so a probe whose action throws still shows up as having run.
        if (log) log->push_back(label);
        // A copy, as the action may replace itself.
        if (auto act = action) act();
    }
    // Has the same effect as Run but is a different method, so a delegate bound to it must not
    // equal one bound to Run.
    void Other() { Run(); }
    // Builds a new delegate on each call. Tests remove entries with such fresh copies, which works
    // because delegates are equal when target and method are.
    OnScheduler Callback() { return OnScheduler::Bind(this, &Probe::Run); }
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }

    Probe* MakeProbe(const std::string& label) {
        // The scene owns the probe; the returned pointer is valid until its object is destroyed.
        Probe* p = scene.CreateGameObject(label)->AddComponent<Probe>();
        p->label = label;
        p->log = &log;
        return p;
    }
    void SetClock(double seconds) { Time::state().time = seconds; }
    // One physics step that ends at `seconds` on the game clock.
    void StepAt(double seconds) {
        // The clock has to move first, as the update decides from it which timers are due.
        SetClock(seconds);
        scheduler.Update();
    }
    // Empties the log as it returns it, so each call gives only what ran since the previous one.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    engine::Scene scene{"SchedulerTest"};
    Scheduler scheduler;
    std::vector<std::string> log;
};

// A callback that throws is logged and otherwise ends like one that returned:
// a one-shot entry is retired, a looping one moves on, and the rest of the
// step still runs.
TEST_F(SchedulerTest, ACallbackThatThrowsIsLoggedAndTheStepGoesOn) {
    engine::Log::Init(true);
    engine::Log::ClearCaptured();
    auto throwing = [](Probe* p) { p->action = [] { throw std::runtime_error("boom"); }; };
    Probe* once = MakeProbe("once");
    Probe* loop = MakeProbe("loop");
    Probe* every = MakeProbe("every");
    Probe* fine = MakeProbe("fine");
    throwing(once);
    throwing(loop);
    throwing(every);
    StepAt(0.0);
    // This timer is the oldest, so it runs after the throwing one, and its label proves that the
    // step went on.
    scheduler.AddTimer(0.5f, false, fine->Callback());
    scheduler.AddTimer(0.5f, false, once->Callback());
    scheduler.AddFrame(1, true, loop->Callback());
    scheduler.AddUpdator(every->Callback());
    EXPECT_NO_THROW(StepAt(0.6));
    // Three of the four callbacks throw in this one step, one of each sort of entry, and none
    // keeps the next from running.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"loop", "once", "fine", "every"}));
    EXPECT_TRUE(scheduler.TimeEntries().empty()) << "both one-shot timers are retired";
    ASSERT_EQ(scheduler.FrameEntries().size(), 1u);
    EXPECT_NO_THROW(StepAt(0.7));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"loop", "every"}));
    auto lines = engine::Log::TakeCaptured();
    // Five failures over two steps: one from the one-shot timer, two from the looping frame entry
    // and two from the every-step callback.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: A scheduled callback failed: boom"), 5);
}

TEST_F(SchedulerTest, OneStepRunsFrameEntriesThenTimersNewestFirstThenUpdators) {
    Probe* older = MakeProbe("timerOld");
    Probe* newer = MakeProbe("timerNew");
    Probe* frame = MakeProbe("frame");
    Probe* each = MakeProbe("update");
    // Entries are added in nearly the reverse of the order they should run in, so the result
    // cannot come from the order of adding across kinds.
    scheduler.AddUpdator(each->Callback());
    scheduler.AddTimer(1.0f, false, older->Callback());
    scheduler.AddTimer(1.0f, false, newer->Callback());
    scheduler.AddFrame(1, false, frame->Callback());

    // The clock lands exactly on the due time, so this also shows that a timer runs at its time
    // and not only past it.
    StepAt(1.0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"frame", "timerNew", "timerOld", "update"}));
    EXPECT_TRUE(scheduler.TimeEntries().empty());
    EXPECT_TRUE(scheduler.FrameEntries().empty());
}

TEST_F(SchedulerTest, OneShotTimerOf25sRunsOnceInTheFirstStepThatReachesIt) {
    // A start other than zero shows that the due time counts from the moment of adding: 3 + 25 =
    // 28.
    SetClock(3.0);
    Probe* p = MakeProbe("banner");
    scheduler.AddTimer(25.0f, false, p->Callback());

    std::vector<double> ranAt;
    double previous = 3.0;
    double before = 0;
    for (int k = 1; k <= 1400; ++k) {
        // Multiplied out from the start instead of summed step by step, so rounding errors do not
        // pile up over 1400 steps.
        double now = 3.0 + k * Time::kFixedDeltaTime;
        StepAt(now);
        if (!TakeLog().empty()) {
            ranAt.push_back(now);
            // Keeps the clock of the step just before the run, to prove that the timer was not
            // already due then.
            before = previous;
        }
        previous = now;
    }
    ASSERT_EQ(ranAt.size(), 1u);
    // Compared as float, because the double product may miss 28 by a tiny amount that narrowing
    // removes.
    EXPECT_GE(static_cast<float>(ranAt[0]), 28.0f);
    EXPECT_LT(static_cast<float>(before), 28.0f);
    EXPECT_TRUE(scheduler.TimeEntries().empty());
}

TEST_F(SchedulerTest, LoopingTimerThatFellBehindCatchesUpOneIntervalPerStep) {
    Probe* p = MakeProbe("loop");
    scheduler.AddTimer(1.0f, true, p->Callback());  // due at 1 s
    SetClock(4.5);                                  // 3.5 s behind, no step in between

    std::vector<size_t> runsPerStep;
    for (int k = 0; k < 6; ++k) {
        StepAt(4.5 + k * Time::kFixedDeltaTime);
        runsPerStep.push_back(TakeLog().size());
    }
    // Runs due at 1, 2, 3 and 4 s are owed at 4.5 s. Each step pays back one and moves the due
    // time by one interval, so four steps run it and the next two find it waiting for 5 s.
    EXPECT_EQ(runsPerStep, (std::vector<size_t>{1, 1, 1, 1, 0, 0}));
    ASSERT_EQ(scheduler.TimeEntries().size(), 1u);
    EXPECT_FLOAT_EQ(scheduler.TimeEntries()[0].RealTime, 5.0f);
}

TEST_F(SchedulerTest, DuplicateTimerIsDroppedWithoutUsingAnId) {
    Probe* p = MakeProbe("p");
    scheduler.AddTimer(2.0f, false, p->Callback());
    scheduler.AddTimer(2.0f, false, p->Callback());
    EXPECT_EQ(scheduler.TimeEntries().size(), 1u);
    // The dropped duplicate did not use up a number.
    EXPECT_EQ(scheduler.CurAllotID(), 1u);
    EXPECT_TRUE(scheduler.IsAddTimer(2.0f, false, OnScheduler::Bind(p, &Probe::Run)));
    // Interval, loop flag and callback must all match for a timer to count as already added; each
    // of these two lines changes one of them.
    EXPECT_FALSE(scheduler.IsAddTimer(2.0f, true, p->Callback()));
    EXPECT_FALSE(scheduler.IsAddTimer(2.0f, false, OnScheduler::Bind(p, &Probe::Other)));

    // Another interval, or another loop flag, is another timer.
    scheduler.AddTimer(3.0f, false, p->Callback());
    scheduler.AddTimer(2.0f, true, p->Callback());
    ASSERT_EQ(scheduler.TimeEntries().size(), 3u);
    EXPECT_EQ(scheduler.CurAllotID(), 3u);

    // A freshly built delegate finds the oldest equal entry, and only that one.
    scheduler.RemoveTimer(OnScheduler::Bind(p, &Probe::Run));
    auto left = scheduler.TimeEntries();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].ID, 2u);
    EXPECT_FLOAT_EQ(left[0].Time, 3.0f);
    EXPECT_EQ(left[1].ID, 3u);
    EXPECT_TRUE(left[1].IsLoop);

    // An empty delegate and a callback that was never added both match nothing and leave the list
    // as it was.
    scheduler.RemoveTimer(OnScheduler{});
    scheduler.RemoveTimer(OnScheduler::Bind(p, &Probe::Other));
    EXPECT_EQ(scheduler.TimeEntries().size(), 2u);
}

TEST_F(SchedulerTest, FrameAndTimeEntriesShareOneIdCounter) {
    Probe* p = MakeProbe("p");
    scheduler.AddFrame(5, false, p->Callback());
    scheduler.AddTimer(1.0f, false, p->Callback());
    scheduler.AddTimer(1.0f, false, p->Callback());  // duplicate
    scheduler.AddFrame(5, false, p->Callback());     // frames have no duplicate test
    auto frames = scheduler.FrameEntries();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].ID, 1u);
    EXPECT_EQ(scheduler.TimeEntries().at(0).ID, 2u);
    // The IDs run 1 for a frame entry, 2 for the timer and 3 for the next frame entry; the
    // duplicate timer in between took none.
    EXPECT_EQ(frames[1].ID, 3u);

    // As with timers, the oldest entry with this callback is the one removed.
    scheduler.RemoveFrame(p->Callback());
    ASSERT_EQ(scheduler.FrameEntries().size(), 1u);
    EXPECT_EQ(scheduler.FrameEntries()[0].ID, 3u);
}

struct FrameCase {
    uint32_t interval;
    bool loop;
    // Counts the updates finished before the entry is added, so 4 means it is added just before
    // the fifth.
    int addedAfterSteps;
    std::vector<int> runSteps;  // within the first ten steps
};

// GoogleTest finds this overload by the argument's type and uses it to describe the case in a
// failure message.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "interval " << c.interval << (c.loop ? " looping" : " once") << ", added after " << c.addedAfterSteps
        << " steps";
}

class SchedulerFrameTest : public SchedulerTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SchedulerFrameTest, RunsInTheExpectedSteps) {
    const FrameCase& c = GetParam();
    Probe* p = MakeProbe("f");
    std::vector<int> ran;
    for (int step = 1; step <= 10; ++step) {
        // Added before this step's update, which therefore counts as the entry's first: with
        // interval 2 after 4 steps, step 5 is the first and step 6 runs it.
        if (step - 1 == c.addedAfterSteps) scheduler.AddFrame(c.interval, c.loop, p->Callback());
        scheduler.Update();
        if (!TakeLog().empty()) ran.push_back(step);
    }
    EXPECT_EQ(ran, c.runSteps);
}

// Interval 0 acts like 1: the one-shot runs in the next step, the looping one in every step.
// Interval 3 added after 2 steps runs in 5 and 8, and its next run, 11, lies outside the ten steps
// watched.
INSTANTIATE_TEST_SUITE_P(Intervals, SchedulerFrameTest,
                         ::testing::Values(FrameCase{0, false, 0, {1}}, FrameCase{1, false, 0, {1}},
                                           FrameCase{2, false, 4, {6}}, FrameCase{3, true, 0, {3, 6, 9}},
                                           FrameCase{3, true, 2, {5, 8}},
                                           FrameCase{0, true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             const FrameCase& c = info.param;
                             // Gives names such as Interval3LoopAfter2. They must be unique within
                             // the suite and use only characters GoogleTest accepts.
                             return "Interval" + std::to_string(c.interval) + (c.loop ? "Loop" : "Once") + "After" +
                                    std::to_string(c.addedAfterSteps);
                         });

TEST_F(SchedulerTest, UpdatorsRunEveryStepInOrderIncludingOnesAddedDuringThePass) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    Probe* late = MakeProbe("late");
    scheduler.AddUpdator(a->Callback());
    scheduler.AddUpdator(b->Callback());
    scheduler.AddUpdator(a->Callback());  // twice: runs twice
    // The action clears itself so that "late" is added only once. That is possible while it runs
    // because Run calls a copy.
    b->action = [&] {
        scheduler.AddUpdator(late->Callback());
        b->action = nullptr;
    };
    scheduler.Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a", "b", "a", "late"}));

    // "a" was added twice, and only the first is removed; the other keeps its place between "b"
    // and "late".
    scheduler.RemoveUpdator(a->Callback());
    scheduler.Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"b", "a", "late"}));
}

// Removal from inside a callback. Four entries e0..e3 (e0 oldest), all due in
// the same step; e0 and e2 loop. Frame and time entries are visited newest
// first, every-step callbacks oldest first.
enum class Kind { Frame, Time, Updator };

struct RemovalCase {
    const char* name;
    Kind kind;
    // An index into e0 to e3, as are the numbers in the removal list.
    int actor;                  // whose callback acts
    std::vector<int> removes;   // entries it removes, in order
    bool addsNew;               // it also adds a new entry "n", due at once
    std::vector<std::string> ran;
    std::vector<std::string> left;  // pending afterwards, in list order
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class SchedulerRemovalTest : public SchedulerTest, public ::testing::WithParamInterface<RemovalCase> {
protected:
    // An interval of 1 makes every entry due in the same step when the test moves the clock to
    // 1.0. The loop flag has no meaning for every-step callbacks and is ignored for them.
    void Add(Kind kind, bool loop, const OnScheduler& cb) {
        switch (kind) {
            case Kind::Frame: scheduler.AddFrame(1, loop, cb); break;
            case Kind::Time: scheduler.AddTimer(1.0f, loop, cb); break;
            case Kind::Updator: scheduler.AddUpdator(cb); break;
        }
    }
    void RemoveOf(Kind kind, const OnScheduler& cb) {
        switch (kind) {
            case Kind::Frame: scheduler.RemoveFrame(cb); break;
            case Kind::Time: scheduler.RemoveTimer(cb); break;
            case Kind::Updator: scheduler.RemoveUpdator(cb); break;
        }
    }
    // Gives an empty list for every-step callbacks; the test finds their survivors by running
    // another pass.
    std::vector<OnScheduler> Pending(Kind kind) {
        std::vector<OnScheduler> out;
        if (kind == Kind::Frame)
            for (auto& e : scheduler.FrameEntries()) out.push_back(e.Callback);
        if (kind == Kind::Time)
            for (auto& e : scheduler.TimeEntries()) out.push_back(e.Callback);
        return out;
    }
};

TEST_P(SchedulerRemovalTest, TouchesOnlyTheEntriesItNames) {
    const RemovalCase& c = GetParam();
    std::vector<Probe*> probes;
    for (int i = 0; i < 4; ++i) probes.push_back(MakeProbe("e" + std::to_string(i)));
    Probe* added = MakeProbe("n");
    // Even indexes loop and odd ones run once, so without removals only e0 and e2 would stay
    // pending.
    for (int i = 0; i < 4; ++i) Add(c.kind, i % 2 == 0, probes[i]->Callback());

    // Captures the test's locals by reference, which is fine as it only runs inside the steps
    // below. Removals come before the addition, in the order the case lists them.
    probes[c.actor]->action = [&] {
        for (int r : c.removes) RemoveOf(c.kind, probes[r]->Callback());
        if (c.addsNew) Add(c.kind, false, added->Callback());
    };
    StepAt(1.0);
    EXPECT_EQ(TakeLog(), c.ran);

    std::vector<std::string> left;
    if (c.kind == Kind::Updator) {
        // Every-step callbacks stay; the next pass shows which.
        for (Probe* p : probes) p->action = nullptr;
        // Cleared before the second pass, so that pass only reports who is left and changes
        // nothing.
        added->action = nullptr;
        StepAt(1.02);
        left = TakeLog();
    } else {
        // Turns each pending callback back into its probe's label while keeping the scheduler's
        // list order, which the expected values depend on.
        for (const OnScheduler& cb : Pending(c.kind))
            for (Probe* p : {probes[0], probes[1], probes[2], probes[3], added})
                if (cb == p->Callback()) left.push_back(p->label);
        // Looping survivors moved on by exactly one interval; "n" was added one interval ahead.
        for (auto& e : scheduler.FrameEntries()) EXPECT_EQ(e.RealFrame, 2u);
        for (auto& e : scheduler.TimeEntries()) EXPECT_FLOAT_EQ(e.RealTime, 2.0f);
    }
    EXPECT_EQ(left, c.left);
}

using S = std::vector<std::string>;
// In FrameRemovesUnvisited, e3 runs, then e2 removes e1 before its turn, and e0 still runs; e0 and
// e2 loop and stay. In TimeRemovesOneShotVisited, e3 and e1 have already run when e0 names them,
// so the outcome is the same as without the removal. An added frame or time entry waits for a
// later step, whereas an added every-step callback still runs in the current pass, as the last
// case shows.
INSTANTIATE_TEST_SUITE_P(
    DuringPass, SchedulerRemovalTest,
    ::testing::Values(
        RemovalCase{"FrameRemovesItself", Kind::Frame, 2, {2}, false, S{"e3", "e2", "e1", "e0"}, S{"e0"}},
        RemovalCase{"FrameRemovesUnvisited", Kind::Frame, 2, {1}, false, S{"e3", "e2", "e0"}, S{"e0", "e2"}},
        RemovalCase{"FrameRemovesVisited", Kind::Frame, 1, {2}, false, S{"e3", "e2", "e1", "e0"}, S{"e0"}},
        RemovalCase{"FrameRemovesAllOthers", Kind::Frame, 3, {0, 1, 2}, false, S{"e3"}, S{}},
        RemovalCase{"FrameLastVisitedRemovesItself", Kind::Frame, 0, {0}, false, S{"e3", "e2", "e1", "e0"},
                    S{"e2"}},
        RemovalCase{"FrameAddsAndRemoves", Kind::Frame, 2, {1}, true, S{"e3", "e2", "e0"}, S{"e0", "e2", "n"}},
        RemovalCase{"TimeRemovesItself", Kind::Time, 2, {2}, false, S{"e3", "e2", "e1", "e0"}, S{"e0"}},
        RemovalCase{"TimeRemovesUnvisited", Kind::Time, 2, {1}, false, S{"e3", "e2", "e0"}, S{"e0", "e2"}},
        RemovalCase{"TimeRemovesVisited", Kind::Time, 1, {2}, false, S{"e3", "e2", "e1", "e0"}, S{"e0"}},
        RemovalCase{"TimeRemovesAllOthers", Kind::Time, 3, {0, 1, 2}, false, S{"e3"}, S{}},
        RemovalCase{"TimeRemovesOneShotVisited", Kind::Time, 0, {3, 1}, false, S{"e3", "e2", "e1", "e0"},
                    S{"e0", "e2"}},
        RemovalCase{"TimeAddsAndRemoves", Kind::Time, 2, {1}, true, S{"e3", "e2", "e0"}, S{"e0", "e2", "n"}},
        RemovalCase{"UpdatorRemovesItself", Kind::Updator, 1, {1}, false, S{"e0", "e1", "e2", "e3"},
                    S{"e0", "e2", "e3"}},
        RemovalCase{"UpdatorRemovesUnvisited", Kind::Updator, 1, {2}, false, S{"e0", "e1", "e3"},
                    S{"e0", "e1", "e3"}},
        RemovalCase{"UpdatorRemovesVisited", Kind::Updator, 2, {0}, false, S{"e0", "e1", "e2", "e3"},
                    S{"e1", "e2", "e3"}},
        RemovalCase{"UpdatorAddsAndRemovesUnvisited", Kind::Updator, 0, {3}, true, S{"e0", "e1", "e2", "n"},
                    S{"e0", "e1", "e2", "n"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, RemovalOfAnEqualOlderEntryLeavesTheRunningOneToFinish) {
    // Frame entries have no duplicate test: the running (newer) entry removes
    // by callback, which takes the older one, and then retires itself as usual.
    Probe* p = MakeProbe("p");
    scheduler.AddFrame(1, false, p->Callback());
    // The newer, looping entry is visited first and removes the one-shot with ID 1 before that
    // gets its turn, hence a single call. It then stays pending under ID 2 with its next run at
    // frame 2.
    scheduler.AddFrame(1, true, p->Callback());
    int calls = 0;
    p->action = [&] {
        // Guarded by the count, as a second call would find only the looping entry and remove
        // that.
        if (++calls == 1) scheduler.RemoveFrame(p->Callback());
    };
    scheduler.Update();
    EXPECT_EQ(calls, 1);
    auto left = scheduler.FrameEntries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ID, 2u);
    EXPECT_EQ(left[0].RealFrame, 2u);
}

TEST_F(SchedulerTest, OneShotTimerReAddingItselfWhileRunningIsADuplicate) {
    // It is still pending while its callback runs, so the same timer is not added again.
    Probe* p = MakeProbe("p");
    scheduler.AddTimer(1.0f, false, p->Callback());
    // The new timer equals the running one in interval, loop flag and callback, so it is dropped
    // and takes no ID. The running one is then retired and nothing stays pending.
    p->action = [&] { scheduler.AddTimer(1.0f, false, p->Callback()); };
    StepAt(1.0);
    EXPECT_TRUE(scheduler.TimeEntries().empty());
    EXPECT_EQ(scheduler.CurAllotID(), 1u);

    // Re-arming with another interval works.
    scheduler.AddTimer(1.0f, false, p->Callback());
    // This timer was added at 1 s and is due at 2 s. The one added from its callback differs in
    // interval, so it is accepted and falls due at 2 + 2 = 4 s.
    p->action = [&] { scheduler.AddTimer(2.0f, false, p->Callback()); };
    StepAt(2.0);
    ASSERT_EQ(scheduler.TimeEntries().size(), 1u);
    EXPECT_FLOAT_EQ(scheduler.TimeEntries()[0].RealTime, 4.0f);
}

TEST_F(SchedulerTest, CallbacksOfDestroyedTargetsAreDroppedUncalled) {
    Probe* gone = MakeProbe("gone");
    Probe* kept = MakeProbe("kept");
    scheduler.AddFrame(1, true, gone->Callback());
    scheduler.AddTimer(1.0f, true, gone->Callback());
    // Bound to the other method so that a one-shot timer on the dead target is covered too.
    scheduler.AddTimer(1.0f, false, OnScheduler::Bind(gone, &Probe::Other));
    scheduler.AddUpdator(gone->Callback());
    scheduler.AddTimer(1.0f, true, kept->Callback());
    scheduler.AddUpdator(kept->Callback());
    scheduler.AddTimer(5.0f, true, gone->Callback());  // not due yet: stays until it is
    // The target dies while its entries are still pending; nothing tells the scheduler directly,
    // so it has to notice when an entry's turn comes.
    scene.DestroyImmediate(gone->gameObject());

    StepAt(1.0);
    // One line comes from the surviving timer and one from the surviving every-step callback.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"kept", "kept"}));
    EXPECT_TRUE(scheduler.FrameEntries().empty());
    // Left are the surviving looping timer, moved on to 2 s, and the dead target's 5 s timer,
    // which has not come due. Looping does not save the dead target's other entries.
    ASSERT_EQ(scheduler.TimeEntries().size(), 2u);
    EXPECT_FLOAT_EQ(scheduler.TimeEntries()[0].RealTime, 2.0f);
    EXPECT_FLOAT_EQ(scheduler.TimeEntries()[1].Time, 5.0f);
    EXPECT_EQ(scheduler.UpdatorCount(), 1u);

    // Now the 5 s timer is due and is dropped as well, so only the surviving timer remains.
    StepAt(5.0);
    EXPECT_EQ(scheduler.TimeEntries().size(), 1u);
}

}  // namespace
