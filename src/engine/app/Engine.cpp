#include "engine/app/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(bool headless)
    : headless_(headless),
      scene_(std::make_unique<Scene>("Main", true)),
      templates_(std::make_unique<Scene>("Templates", false)) {
    // Whatever an earlier engine or a test left in the process-wide state goes first.
    ResetProcessState();
    g_current = this;
    Scene::SetActive(scene_.get());
}

Engine::~Engine() {
    // The scene goes first: its components may still talk to the systems.
    scene_.reset();
    templates_.reset();
    systems_.clear();
    if (g_current == this) g_current = nullptr;
    if (Scene::Active() == nullptr) Scene::SetActive(nullptr);
}

Engine* Engine::Current() { return g_current; }

void Engine::SetScene(std::unique_ptr<Scene> scene) {
    Scene::SetActive(nullptr);
    scene_.reset();
    scene_ = scene ? std::move(scene) : std::make_unique<Scene>("Main", true);
    Scene::SetActive(scene_.get());
    for (auto& s : systems_) s->SceneChanged(scene_.get());
}

void Engine::FixedStep() {
    Time::State& t = Time::state();
    t.fixedTime += Time::kFixedDeltaTime;
    t.time = t.fixedTime;
    t.inFixedStep = true;
    scene_->RunPendingStarts();
    scene_->RunFixedUpdate();
    for (auto& s : systems_) s->BeforePhysicsStep();
    for (auto& s : systems_) s->PhysicsStep(Time::kFixedDeltaTime);
    for (auto& s : systems_) s->AfterPhysicsStep();
    t.inFixedStep = false;
    ++physicsSteps_;
}

void Engine::RunFrame(float dt, float realDt) {
    Time::State& t = Time::state();
    dt = std::clamp(dt, 0.0f, Time::kMaximumDeltaTime);
    t.realtime += std::max(0.0f, realDt);
    t.unscaledDeltaTime = std::max(0.0f, realDt);
    ++t.frameCount;

    // 1. Input and SDK messages.
    for (auto& s : systems_) s->PollInput();
    for (auto& s : systems_) s->DeliverMessages();

    // 2. As many physics steps as the accumulated game time asks for. A small
    // tolerance keeps frames of exactly 0.02 s from drifting by rounding.
    double target = t.frameTime + dt;
    while (t.fixedTime + Time::kFixedDeltaTime <= target + 1e-9) FixedStep();
    t.frameTime = target;
    t.time = target;
    t.deltaTime = dt;

    // 3. Start of components created since the last frame.
    scene_->RunPendingStarts();
    // 4. Pointer on colliders, then the UI.
    for (auto& s : systems_) s->PointerEvents();
    // 5. Update.
    scene_->RunUpdate();
    // 6. Timed sequences: game time, then real time.
    scene_->RunCoroutines();
    // 7. Tweens.
    for (auto& s : systems_) s->AdvanceTweens(dt);
    // 8. LateUpdate.
    scene_->RunLateUpdate();
    // 9. Drawing.
    if (!headless_)
        for (auto& s : systems_) s->Draw();
    // 10. Deferred destroys; then saving what changed.
    scene_->FlushDestroys();
    for (auto& s : systems_) s->EndOfFrame();
    // Press and release edges belong to the frame that saw them.
    Input::BeginFrame();
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quit_; ++i) RunFrame(kHeadlessFrame);
}

void Engine::RunPhysicsSteps(int count) {
    for (int i = 0; i < count && !quit_; ++i) RunFrame(Time::kFixedDeltaTime);
}

void Engine::RunFor(float seconds) {
    double end = Time::state().frameTime + seconds;
    while (!quit_ && Time::state().frameTime + 1e-9 < end) {
        float step = static_cast<float>(std::min<double>(kHeadlessFrame, end - Time::state().frameTime));
        RunFrame(step);
    }
}

void Engine::Run(const std::function<bool()>& perFrame) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!quit_) {
        if (headless_) {
            RunFrame(kHeadlessFrame);
        } else {
            auto now = Clock::now();
            float real = std::chrono::duration<float>(now - last).count();
            last = now;
            RunWallClockFrame(real);
            // Draw() presents with vsync when available; this caps a loop without it.
            auto spent = Clock::now() - now;
            auto budget = std::chrono::microseconds(1000000 / 120);
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
        if (perFrame && !perFrame()) break;
    }
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->BroadcastApplicationPause(paused);
    for (auto& s : systems_) s->ApplicationPause(paused);
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    scene_->BroadcastApplicationQuit();
    for (auto& s : systems_) s->ApplicationQuit();
}

}  // namespace engine
