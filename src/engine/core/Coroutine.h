// Timed sequences as C++20 coroutines. A component starts one with
// StartCoroutine(SomeSequence()); inside, it waits with
//   co_await WaitForSeconds(1.5f);          // game clock
//   co_await WaitForSecondsRealtime(1.0f);  // real time
//   co_await NextFrame();
//   co_await WaitUntil([&] { return ready; });
// The runner resumes sequences once per frame: game-time waits first, then
// real-time waits. A sequence ends when its object is deactivated or destroyed,
// or when stopped through its handle.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "engine/core/CoroutineStd.h"
#include "engine/core/Object.h"

namespace engine {

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;  // clock value at which the wait is over
    std::function<bool()> condition;
};

class Coroutine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;

        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() {
        if (h_) h_.destroy();
    }

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// Awaitables. They record the wait in the promise; the runner decides when to resume.
// The constructors let clang 14, which lacks C++20's parenthesised aggregate
// initialisation, build the fuzz targets.
struct WaitForSeconds {
    WaitForSeconds(float s = 0) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    WaitForSecondsRealtime(float s = 0) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const { h.promise().wait = {WaitKind::NextFrame, 0, {}}; }
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Coroutine::Handle h) const { h.promise().wait = {WaitKind::Until, 0, condition}; }
    void await_resume() const noexcept {}
};

// Identifies one running sequence; 0 is none.
struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
};

// Owns the running sequences of one scene.
class CoroutineRunner {
public:
    CoroutineRunner() = default;
    ~CoroutineRunner();
    CoroutineRunner(const CoroutineRunner&) = delete;
    CoroutineRunner& operator=(const CoroutineRunner&) = delete;

    // Runs the sequence up to its first wait; returns a handle (none if it
    // already finished).
    CoroutineHandle Start(ObjectId owner, Coroutine co);
    void Stop(CoroutineHandle handle);
    void StopAllOf(ObjectId owner);
    bool IsRunning(CoroutineHandle handle) const;
    size_t Count() const;

    // One frame's resumption: game-time (and frame / condition) waits, then real-time waits.
    void ResumeFrame(double gameTime, double realTime);

private:
    struct Entry {
        uint64_t id;
        ObjectId owner;
        Coroutine::Handle handle;
        bool running = false;
        bool stopRequested = false;
        bool dead = false;
    };
    // Resumes one entry; destroys it when it finishes or was stopped meanwhile.
    void Resume(size_t index);
    void Finish(Entry& e);
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int passDepth_ = 0;
};

}  // namespace engine
