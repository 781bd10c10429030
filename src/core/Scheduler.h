// Scheduler: the one process-wide timer list. It runs callbacks after a number
// of steps, after a time on the game clock, or on every step. GameManager calls
// Update once at the start of every physics step; nothing else advances it, so
// nothing scheduled runs while no level controller is stepping.
//
// Callbacks are (object, member function) delegates; two are equal when both
// parts match, which is what removal and the duplicate test compare, so a
// caller removes an entry with a freshly built delegate for the same method.
//
// Changing the lists from inside a callback is safe: entries added during a
// pass of frame or time entries wait for the next step (every-step callbacks
// added during their own pass still run in it), and a removal takes out exactly
// the entry it names without making the pass run, skip or remove any other.
// An entry whose target object has been destroyed is dropped when it comes
// due, without being called; an every-step callback, at its next pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"

class Scheduler {
public:
    using OnScheduler = engine::Delegate<>;

    struct FrameScheduler {
        uint32_t ID = 0;         // handed out at addition
        uint32_t Frame = 0;      // interval in steps
        uint32_t RealFrame = 0;  // step count at which it is next due
        bool IsLoop = false;
        OnScheduler Callback;
    };

    struct TimeScheduler {
        uint32_t ID = 0;
        float RealTime = 0;  // game-clock seconds at which it is next due
        float Time = 0;      // interval in seconds
        bool IsLoop = false;
        OnScheduler Callback;
    };

    // The scheduler the game uses; created on first use, lives for the process.
    static Scheduler& Instance();

    // Tests build their own.
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One step: due frame entries newest first, then due time entries newest
    // first, then every every-step callback in order of addition.
    void Update();

    // Due `frame` steps from now (0 and 1 both mean the next step). No duplicate test.
    void AddFrame(uint32_t frame, bool loop, const OnScheduler& callback);
    // Removes the oldest entry with an equal callback, if any.
    void RemoveFrame(const OnScheduler& callback);

    // Due once the game clock has moved on by `time`. Dropped silently when an
    // equal timer (same callback, interval and loop flag) is pending.
    void AddTimer(float time, bool loop, const OnScheduler& callback);
    bool IsAddTimer(float time, bool loop, const OnScheduler& callback) const;
    // Removes the oldest entry with an equal callback; an unset callback removes nothing.
    void RemoveTimer(const OnScheduler& callback);

    // Runs on every step. No duplicate test: added twice, runs twice.
    void AddUpdator(const OnScheduler& callback);
    void RemoveUpdator(const OnScheduler& callback);

    // Pending entries in list order, for tests and state dumps.
    std::vector<FrameScheduler> FrameEntries() const;
    std::vector<TimeScheduler> TimeEntries() const;
    size_t UpdatorCount() const;
    // Steps run so far, and the last id handed out.
    uint32_t CurFrame() const { return _curFrame; }
    uint32_t CurAllotID() const { return _curAllotID; }

private:
    // During a pass nothing is erased: a removed entry is only marked, so list
    // positions stay put while callbacks run, and the lists are swept after.
    template <class E>
    struct Slot {
        E entry;
        bool removed = false;
    };
    template <class E>
    void Remove(std::vector<Slot<E>>& list, size_t index);
    template <class E, class Match>
    void RemoveFirst(std::vector<Slot<E>>& list, Match&& match);
    template <class E>
    void RunDue(std::vector<Slot<E>>& list, size_t index);
    void Sweep();

    std::vector<Slot<FrameScheduler>> _frameDelegates;
    std::vector<Slot<TimeScheduler>> _timeSchedulers;
    std::vector<Slot<OnScheduler>> _updateScheduler;
    uint32_t _curFrame = 0;
    uint32_t _curAllotID = 0;  // shared by frame and time entries
    int _passDepth = 0;
    bool _needsSweep = false;
};
