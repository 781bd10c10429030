#include "core/Scheduler.h"

#include <algorithm>
#include <type_traits>

#include "engine/core/Time.h"

namespace {
float GameClock() { return engine::Time::time(); }
}  // namespace

Scheduler& Scheduler::Instance() {
    // Never destroyed, so components torn down late at exit can still remove their timers.
    static Scheduler* const scheduler = new Scheduler();
    return *scheduler;
}

template <class E>
void Scheduler::Remove(std::vector<Slot<E>>& list, size_t index) {
    if (_passDepth > 0) {
        list[index].removed = true;
        _needsSweep = true;
    } else {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

template <class E, class Match>
void Scheduler::RemoveFirst(std::vector<Slot<E>>& list, Match&& match) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].removed && match(list[i].entry)) {
            Remove(list, i);
            return;
        }
    }
}

// Runs the due entry at `index`, then retires a one-shot or moves a looping
// entry on by one interval from its previous due point.
template <class E>
void Scheduler::RunDue(std::vector<Slot<E>>& list, size_t index) {
    if (!list[index].entry.Callback.IsAlive()) {
        Remove(list, index);
        return;
    }
    // A copy, as the callee may grow the list and move its storage.
    OnScheduler callback = list[index].entry.Callback;
    // A callback that throws still retires or moves on like one that returned.
    engine::RunGuarded("A scheduled callback", callback);
    Slot<E>& slot = list[index];
    if (slot.removed) return;  // the callee removed it itself
    if (!slot.entry.IsLoop) {
        Remove(list, index);
    } else if constexpr (std::is_same_v<E, FrameScheduler>) {
        slot.entry.RealFrame += slot.entry.Frame;
    } else {
        slot.entry.RealTime += slot.entry.Time;
    }
}

void Scheduler::Update() {
    ++_curFrame;
    // Sweeps when the outermost pass ends, even if a callback throws.
    struct PassScope {
        Scheduler& self;
        explicit PassScope(Scheduler& s) : self(s) { ++self._passDepth; }
        ~PassScope() {
            if (--self._passDepth == 0 && self._needsSweep) self.Sweep();
        }
    } scope(*this);

    // Entries appended by callbacks sit above the starting point and wait for the next step.
    for (size_t i = _frameDelegates.size(); i-- > 0;) {
        const Slot<FrameScheduler>& slot = _frameDelegates[i];
        if (!slot.removed && slot.entry.RealFrame <= _curFrame) RunDue(_frameDelegates, i);
    }

    const float now = GameClock();
    for (size_t i = _timeSchedulers.size(); i-- > 0;) {
        const Slot<TimeScheduler>& slot = _timeSchedulers[i];
        if (!slot.removed && slot.entry.RealTime <= now) RunDue(_timeSchedulers, i);
    }

    // The length is read again before each call: callbacks added here run in this pass.
    for (size_t i = 0; i < _updateScheduler.size(); ++i) {
        if (_updateScheduler[i].removed) continue;
        if (!_updateScheduler[i].entry.IsAlive()) {
            Remove(_updateScheduler, i);
            continue;
        }
        OnScheduler callback = _updateScheduler[i].entry;
        engine::RunGuarded("A scheduled callback", callback);
    }
}

void Scheduler::Sweep() {
    auto removed = [](const auto& slot) { return slot.removed; };
    std::erase_if(_frameDelegates, removed);
    std::erase_if(_timeSchedulers, removed);
    std::erase_if(_updateScheduler, removed);
    _needsSweep = false;
}

void Scheduler::AddFrame(uint32_t frame, bool loop, const OnScheduler& callback) {
    ++_curAllotID;
    _frameDelegates.push_back({FrameScheduler{_curAllotID, frame, _curFrame + frame, loop, callback}});
}

void Scheduler::RemoveFrame(const OnScheduler& callback) {
    RemoveFirst(_frameDelegates, [&](const FrameScheduler& e) { return e.Callback == callback; });
}

void Scheduler::AddTimer(float time, bool loop, const OnScheduler& callback) {
    if (IsAddTimer(time, loop, callback)) return;
    ++_curAllotID;
    _timeSchedulers.push_back({TimeScheduler{_curAllotID, GameClock() + time, time, loop, callback}});
}

bool Scheduler::IsAddTimer(float time, bool loop, const OnScheduler& callback) const {
    return std::any_of(_timeSchedulers.begin(), _timeSchedulers.end(), [&](const Slot<TimeScheduler>& s) {
        return !s.removed && s.entry.Callback == callback && s.entry.Time == time && s.entry.IsLoop == loop;
    });
}

void Scheduler::RemoveTimer(const OnScheduler& callback) {
    if (!callback.IsSet()) return;
    RemoveFirst(_timeSchedulers, [&](const TimeScheduler& e) { return e.Callback == callback; });
}

void Scheduler::AddUpdator(const OnScheduler& callback) { _updateScheduler.push_back({callback}); }

void Scheduler::RemoveUpdator(const OnScheduler& callback) {
    RemoveFirst(_updateScheduler, [&](const OnScheduler& e) { return e == callback; });
}

std::vector<Scheduler::FrameScheduler> Scheduler::FrameEntries() const {
    std::vector<FrameScheduler> out;
    for (const auto& s : _frameDelegates)
        if (!s.removed) out.push_back(s.entry);
    return out;
}

std::vector<Scheduler::TimeScheduler> Scheduler::TimeEntries() const {
    std::vector<TimeScheduler> out;
    for (const auto& s : _timeSchedulers)
        if (!s.removed) out.push_back(s.entry);
    return out;
}

size_t Scheduler::UpdatorCount() const {
    return static_cast<size_t>(std::count_if(_updateScheduler.begin(), _updateScheduler.end(),
                                             [](const auto& s) { return !s.removed; }));
}
