/*
 * Runs suspended sequences frame by frame. An awaitable writes its wait into the promise,
 * ResumeFrame checks it against the clocks, and Resume runs the sequence to its next suspension,
 * then finishes it if it is done or was told to stop. Finished entries are only marked dead;
 * Compact erases them outside a pass, so the indexes a pass uses stay valid.
 */
#include "engine/core/Coroutine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void WaitForSeconds::await_suspend(Coroutine::Handle h) const {
    // The deadline is absolute: a wait of 1.5 begun at game time 10.0 stores 11.5 and ends in the
    // first frame at or past it.
    h.promise().wait = {WaitKind::GameTime, Time::timeAsDouble() + seconds, {}};
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const {
    h.promise().wait = {WaitKind::RealTime, Time::realtimeAsDouble() + seconds, {}};
}

CoroutineRunner::~CoroutineRunner() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

CoroutineHandle CoroutineRunner::Start(ObjectId owner, Coroutine co) {
    // Release hands over the coroutine frame, so the runner must destroy it, in Finish or in its
    // destructor.
    Coroutine::Handle h = co.Release();
    if (!h) return {};
    entries_.push_back(Entry{nextId_++, owner, h});
    CoroutineHandle handle{entries_.back().id};
    // Runs at once up to its first wait, like a plain call would.
    Resume(entries_.size() - 1);
    return IsRunning(handle) ? handle : CoroutineHandle{};
}

void CoroutineRunner::Finish(Entry& e) {
    if (e.handle) {
        // The promise holds the exception only as a pointer; rethrowing it is the way to read its
        // message, and it goes no further than the log.
        if (e.handle.promise().error) {
            try {
                std::rethrow_exception(e.handle.promise().error);
            } catch (const std::exception& ex) {
                spdlog::error("A timed sequence failed: {}", ex.what());
            } catch (...) {
                spdlog::error("A timed sequence failed");
            }
        }
        e.handle.destroy();
        e.handle = {};
    }
    e.dead = true;
}

void CoroutineRunner::Resume(size_t index) {
    // The vector may grow while the sequence runs (it may start others), so
    // re-read the entry by index afterwards.
    uint64_t id = entries_[index].id;
    Coroutine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    // Without this reset, a suspension that records no wait would be judged by the old one; as
    // None it resumes in the next game-time pass.
    h.promise().wait = {};
    h.resume();
    // Searched by id because a StopAllOf call made by the sequence outside a pass compacts the
    // vector and shifts indexes.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    it->running = false;
    // A coroutine may be destroyed only while suspended, so a stop requested during its run is
    // carried out here.
    if (it->stopRequested || h.done()) Finish(*it);
}

void CoroutineRunner::Stop(CoroutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e.id != handle.id || e.dead) continue;
        // A sequence that stops itself is destroyed once it has suspended.
        if (e.running)
            e.stopRequested = true;
        else
            Finish(e);
    }
}

void CoroutineRunner::StopAllOf(ObjectId owner) {
    for (auto& e : entries_) {
        if (e.dead || !(e.owner == owner)) continue;
        if (e.running)
            e.stopRequested = true;
        else
            Finish(e);
    }
    if (passDepth_ == 0) Compact();
}

bool CoroutineRunner::IsRunning(CoroutineHandle handle) const {
    for (auto& e : entries_)
        if (e.id == handle.id) return !e.dead && !e.stopRequested;
    return false;
}

size_t CoroutineRunner::Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += (!e.dead && !e.stopRequested) ? 1 : 0;
    return n;
}

void CoroutineRunner::ResumeFrame(double gameTime, double realTime) {
    ++passDepth_;
    for (int pass = 0; pass < 2; ++pass) {
        const bool realPass = pass == 1;
        // Sequences started during this pass already ran up to their first wait.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n && i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.dead || e.running || e.stopRequested || !e.handle) continue;
            const WaitState& w = e.handle.promise().wait;
            bool ready = false;
            switch (w.kind) {
                case WaitKind::None:
                case WaitKind::NextFrame:
                    ready = !realPass;
                    break;
                case WaitKind::GameTime:
                    ready = !realPass && gameTime >= w.until;
                    break;
                case WaitKind::Until:
                    // An empty condition counts as met, so such a wait ends at the next game-time
                    // pass instead of hanging.
                    ready = !realPass && (!w.condition || w.condition());
                    break;
                case WaitKind::RealTime:
                    ready = realPass && realTime >= w.until;
                    break;
            }
            // Resume may reallocate entries_, leaving e and w dangling, so neither is used after
            // this call.
            if (ready) Resume(i);
        }
    }
    // Lowered before Compact, which does nothing while a pass is counted.
    --passDepth_;
    Compact();
}

void CoroutineRunner::Compact() {
    if (passDepth_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

}  // namespace engine
