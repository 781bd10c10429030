// The order of one frame's phases, as systems and components see it. Moving a
// phase (tweens after LateUpdate, drawing after the destroys, ...) breaks the
// game in ways no other test notices, so each case spells the order out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// The one list that systems and components both write to, so the order of its entries is the order
// of the calls. It outlives a single test and has to be cleared before the frame under test.
std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

// Records each engine hook as "name:phase" and does nothing else, so a trace shows both the phase
// and which system was visited.
class TraceSystem : public EngineSystem {
public:
    explicit TraceSystem(std::string name) : name_(std::move(name)) {}
    void PollInput() override { Log("PollInput"); }
    void DeliverMessages() override { Log("DeliverMessages"); }
    void BeforePhysicsStep() override { Log("BeforePhysicsStep"); }
    void PhysicsStep(float) override { Log("PhysicsStep"); }
    void AfterPhysicsStep() override { Log("AfterPhysicsStep"); }
    void PointerEvents() override { Log("PointerEvents"); }
    void AdvanceTweens(float) override { Log("AdvanceTweens"); }
    void Draw() override { Log("Draw"); }
    void EndOfFrame() override { Log("EndOfFrame"); }

private:
    void Log(const char* phase) { Trace().push_back(name_ + ":" + phase); }
    std::string name_;
};

// Records the component hooks in the same form, "label:hook". The public fields are switches that
// a case sets before it runs its frame.
class TraceComponent : public Component {
public:
    std::string label = "c";
    // Read once, in Start, so changing it after the component's first frame has no effect.
    bool withSequence = true;
    // Read in each Update, so it can be switched on for a component that is already running.
    bool destroyInUpdate = false;

    void Start() override {
        Log("Start");
        if (withSequence) StartCoroutine(EveryFrame());
    }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override {
        Log("Update");
        // The object is still whole after this call: the expected trace has its sequence and
        // LateUpdate running later in the same frame, with OnDestroy only after drawing.
        if (destroyInUpdate) scene()->Destroy(gameObject());
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    // Waits before it logs, so starting the coroutine writes nothing by itself and each resume
    // adds one entry. That entry marks where in the frame coroutines continue.
    Coroutine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            Log("Sequence");
        }
    }
    void Log(const char* hook) { Trace().push_back(label + ":" + hook); }
};

// One frame setup with the full trace it must give. The whole list is compared, so an extra,
// missing or moved call fails the case.
struct FrameCase {
    const char* name;
    bool headless;
    // Systems are named s1, s2 and so on in the order they are added.
    int systems;
    // Runs after a first frame has started the component `c`.
    std::function<void(Engine&, TraceComponent&)> act;
    std::vector<std::string> expected;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameOrder : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameOrder, RunsThePhasesInOrder) {
    const FrameCase& fc = GetParam();
    Engine engine(fc.headless);
    for (int i = 0; i < fc.systems; ++i) engine.AddSystem(std::make_unique<TraceSystem>("s" + std::to_string(i + 1)));
    auto* c = engine.scene().CreateGameObject("C")->AddComponent<TraceComponent>();
    // This frame gets the component's Start and the launch of its coroutine out of the way.
    // Clearing the trace afterwards leaves only what the case itself triggers.
    engine.RunFrame(0);
    Trace().clear();
    fc.act(engine, *c);
    EXPECT_EQ(Trace(), fc.expected);
}

// The frame length decides the number of physics steps: RunFrame(0) gives none, kStep one and 2 *
// kStep two.
const float kStep = Time::kFixedDeltaTime;

// The first case is the base order, and the later ones add to it. With a step, FixedUpdate comes
// before the systems' three physics hooks, and two steps repeat that whole group before the
// pointer events and Update. Coroutines continue after Update and before the tweens, so LateUpdate
// sees the results of both. Draw appears only when the engine is not headless.
INSTANTIATE_TEST_SUITE_P(
    Engine, FrameOrder,
    ::testing::Values(
        FrameCase{"FrameWithoutPhysicsStep", true, 1, [](Engine& e, TraceComponent&) { e.RunFrame(0); },
                  {"s1:PollInput", "s1:DeliverMessages", "s1:PointerEvents", "c:Update", "c:Sequence",
                   "s1:AdvanceTweens", "c:LateUpdate", "s1:EndOfFrame"}},
        FrameCase{"OnePhysicsStep", true, 1, [](Engine& e, TraceComponent&) { e.RunFrame(kStep); },
                  {"s1:PollInput", "s1:DeliverMessages", "c:FixedUpdate", "s1:BeforePhysicsStep", "s1:PhysicsStep",
                   "s1:AfterPhysicsStep", "s1:PointerEvents", "c:Update", "c:Sequence", "s1:AdvanceTweens",
                   "c:LateUpdate", "s1:EndOfFrame"}},
        FrameCase{"TwoPhysicsStepsBeforeTheUpdate", true, 1, [](Engine& e, TraceComponent&) { e.RunFrame(2 * kStep); },
                  {"s1:PollInput", "s1:DeliverMessages", "c:FixedUpdate", "s1:BeforePhysicsStep", "s1:PhysicsStep",
                   "s1:AfterPhysicsStep", "c:FixedUpdate", "s1:BeforePhysicsStep", "s1:PhysicsStep",
                   "s1:AfterPhysicsStep", "s1:PointerEvents", "c:Update", "c:Sequence", "s1:AdvanceTweens",
                   "c:LateUpdate", "s1:EndOfFrame"}},
        FrameCase{"DrawnAfterLateUpdateWhenNotHeadless", false, 1, [](Engine& e, TraceComponent&) { e.RunFrame(0); },
                  {"s1:PollInput", "s1:DeliverMessages", "s1:PointerEvents", "c:Update", "c:Sequence",
                   "s1:AdvanceTweens", "c:LateUpdate", "s1:Draw", "s1:EndOfFrame"}},
        FrameCase{"DeferredDestroyAfterDrawingBeforeEndOfFrame", false, 1,
                  [](Engine& e, TraceComponent& c) {
                      // Set after the first frame, so the destroy is asked for in the traced
                      // frame. OnDestroy has to come between Draw and EndOfFrame: the object is
                      // still drawn once, and it is gone when the systems end the frame.
                      c.destroyInUpdate = true;
                      e.RunFrame(0);
                  },
                  {"s1:PollInput", "s1:DeliverMessages", "s1:PointerEvents", "c:Update", "c:Sequence",
                   "s1:AdvanceTweens", "c:LateUpdate", "s1:Draw", "c:OnDestroy", "s1:EndOfFrame"}},
        FrameCase{"NewComponentStartsAfterInputBeforeThePointer", true, 1,
                  [](Engine& e, TraceComponent&) {
                      // Added between frames, this component is started by the next one, after the
                      // messages and before the pointer events, and its Update already runs in
                      // that frame, behind that of the older component.
                      auto* n = e.scene().CreateGameObject("N")->AddComponent<TraceComponent>();
                      // Start has not run when AddComponent returns, so the label set here is
                      // already in place for the "n:Start" entry.
                      n->label = "n";
                      // Without a coroutine of its own, the new component leaves "c:Sequence" as
                      // the one sequence entry.
                      n->withSequence = false;
                      e.RunFrame(0);
                  },
                  {"s1:PollInput", "s1:DeliverMessages", "n:Start", "s1:PointerEvents", "c:Update", "n:Update",
                   "c:Sequence", "s1:AdvanceTweens", "c:LateUpdate", "n:LateUpdate", "s1:EndOfFrame"}},
        FrameCase{"NewComponentStartsBeforeItsFirstFixedUpdate", true, 1,
                  [](Engine& e, TraceComponent&) {
                      auto* n = e.scene().CreateGameObject("N")->AddComponent<TraceComponent>();
                      n->label = "n";
                      n->withSequence = false;
                      // Same setup with one physics step: Start must come ahead of the step, or
                      // FixedUpdate would run on a component that is not yet started.
                      e.RunFrame(kStep);
                  },
                  {"s1:PollInput", "s1:DeliverMessages", "n:Start", "c:FixedUpdate", "n:FixedUpdate",
                   "s1:BeforePhysicsStep", "s1:PhysicsStep", "s1:AfterPhysicsStep", "s1:PointerEvents", "c:Update",
                   "n:Update", "c:Sequence", "s1:AdvanceTweens", "c:LateUpdate", "n:LateUpdate", "s1:EndOfFrame"}},
        // Each phase visits every system before the next phase begins.
        FrameCase{"SystemsPhaseByPhaseInTheOrderAdded", false, 2, [](Engine& e, TraceComponent&) { e.RunFrame(kStep); },
                  {"s1:PollInput", "s2:PollInput", "s1:DeliverMessages", "s2:DeliverMessages", "c:FixedUpdate",
                   "s1:BeforePhysicsStep", "s2:BeforePhysicsStep", "s1:PhysicsStep", "s2:PhysicsStep",
                   "s1:AfterPhysicsStep", "s2:AfterPhysicsStep", "s1:PointerEvents", "s2:PointerEvents", "c:Update",
                   "c:Sequence", "s1:AdvanceTweens", "s2:AdvanceTweens", "c:LateUpdate", "s1:Draw", "s2:Draw",
                   "s1:EndOfFrame", "s2:EndOfFrame"}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
