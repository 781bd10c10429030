// Engine: owns the running scene and drives the frame loop in a fixed order
// (see EngineSystem.h). Headless runs use a virtual clock, so they are
// deterministic and as fast as the processor allows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/AppControl.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Scene.h"

namespace engine {

class Engine : public AppControl {
public:
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;

    explicit Engine(bool headless = true);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine (one per process), or null.
    static Engine* Current();

    bool headless() const { return headless_; }
    Scene& scene() { return *scene_; }
    // Replaces the running scene (the old one is destroyed, its hooks run).
    void SetScene(std::unique_ptr<Scene> scene);
    // Scene of loaded templates; never live.
    Scene& templates() { return *templates_; }

    // Systems are called in the order added; the engine owns them.
    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.push_back(std::move(system));
        raw->SceneChanged(scene_.get());
        return raw;
    }
    template <class T>
    T* FindSystem() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<T*>(s.get())) return p;
        return nullptr;
    }

    // One frame that advances game time by dt (capped) and real time by realDt.
    void RunFrame(float dt, float realDt);
    void RunFrame(float dt) { RunFrame(dt, dt); }
    // Headless helpers on the virtual clock.
    void RunFrames(int count);
    // Frames of exactly one physics step each.
    void RunPhysicsSteps(int count);
    // Frames of kHeadlessFrame until `seconds` of game time have passed.
    void RunFor(float seconds);

    // Runs until quit: on the virtual clock when headless, on the wall clock
    // otherwise. `perFrame` runs after each frame; returning false stops.
    void Run(const std::function<bool()>& perFrame = {});
    // One frame of `realDt` seconds on the wall clock (none of game time while
    // paused), for a host that owns the loop: the browser's frame callback.
    void RunWallClockFrame(float realDt) { RunFrame(paused_ ? 0.0f : realDt, realDt); }

    void RequestQuit() override { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Minimised or focus lost.
    void SetPaused(bool paused) override;
    bool paused() const { return paused_; }
    // Calls OnApplicationQuit everywhere and lets systems save; once.
    void Shutdown();

    uint64_t physicsStepCount() const { return physicsSteps_; }

private:
    void FixedStep();

    bool headless_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> templates_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    bool quit_ = false;
    bool paused_ = false;
    bool shutDown_ = false;
    uint64_t physicsSteps_ = 0;
};

}  // namespace engine
