/*
 * Compares the lifecycle hooks that components receive with the exact order expected. Each table
 * case acts on a fresh engine while its Recorders append entries such as "a:Awake" to one shared
 * list, which is cleared before the case and compared as a whole afterwards. Some cases push "--"
 * to separate phases, so an entry's side of the mark shows which call caused it. A frame of kStep
 * includes one physics step and a frame of 0 includes none. The separate tests at the end look at
 * the scene's hook lists and at destruction during an update pass.
 */
#include <functional>

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;
using coretest::Events;
using coretest::Recorder;

namespace {

// Entries are renamed right after each add, so recorders added earlier already carry their own
// label: p's "r:Awake" has become "p:Awake" before c is added. On an inactive object nothing has
// been recorded and only the label is set.
Recorder* AddRecorder(GameObject* g, const std::string& label) {
    auto* r = g->AddComponent<Recorder>();
    // AddComponent on an active object runs Awake/OnEnable with the default
    // label; relabel the recorded entries so the tables read clearly.
    for (auto& e : Events())
        if (e.rfind("r:", 0) == 0) e = label + e.substr(1);
    // Hooks that run from now on report under this label.
    r->label = label;
    return r;
}

struct HookCase {
    const char* name;
    std::function<void(Engine&)> act;
    // The whole list must match, so a surplus hook fails the case just as a missing one does.
    std::vector<std::string> expected;
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

// Enables its target from inside a hook pass, once.
struct Enabler : Component {
    Component* target = nullptr;
    // Chooses the pass in which the target is enabled; the other hook then does nothing.
    bool inFixedUpdate = false;
    void FixedUpdate() override {
        if (inFixedUpdate) Enable("enabler:FixedUpdate");
    }
    void Update() override {
        if (!inFixedUpdate) Enable("enabler:Update");
    }

private:
    void Enable(const char* entry) {
        // Leaves no entry when the target is already enabled, so later passes add nothing to the
        // list.
        if (!target || target->enabled()) return;
        // Pushed before the call, because SetEnabled runs the target's OnEnable at once and the
        // list has to show the cause first.
        Events().push_back(entry);
        target->SetEnabled(true);
    }
};

class HookOrder : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookOrder, CallsHooksInOrder) {
    coretest::RegisterTestTypes();
    Engine engine(true);
    // The list is shared by all tests in the process, so entries of an earlier case must go first.
    Events().clear();
    GetParam().act(engine);
    EXPECT_EQ(Events(), GetParam().expected);
}

const float kStep = Time::kFixedDeltaTime;

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, HookOrder,
    ::testing::Values(
        HookCase{"CreatedActive",
                 [](Engine& e) {
                     AddRecorder(e.scene().CreateGameObject("A"), "a");
                     e.RunFrame(kStep);
                 },
                 {"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}},
        HookCase{"CreatedInactiveThenActivated",
                 [](Engine& e) {
                     GameObject* g = e.scene().CreateInactiveGameObject("A");
                     AddRecorder(g, "a");
                     // A full frame on an inactive object records nothing, so the mark comes first
                     // in the expected list.
                     e.RunFrame(kStep);
                     Events().push_back("--");
                     g->SetActive(true);
                     e.RunFrame(kStep);
                 },
                 {"--", "a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}},
        HookCase{"DeactivatedAndReactivated",
                 [](Engine& e) {
                     GameObject* g = e.scene().CreateGameObject("A");
                     AddRecorder(g, "a");
                     e.RunFrame(0);  // a frame without physics step
                     g->SetActive(false);
                     e.RunFrame(kStep);
                     // The second activation gives OnEnable but no second Awake.
                     g->SetActive(true);
                 },
                 {"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnEnable"}},
        HookCase{"ParentDeactivated",
                 [](Engine& e) {
                     GameObject* p = e.scene().CreateGameObject("P");
                     GameObject* c = e.scene().CreateGameObject("C", p);
                     AddRecorder(p, "p");
                     AddRecorder(c, "c");
                     p->SetActive(false);
                     // The child keeps its own flag and is inactive only through its parent, so
                     // activating the parent brings it back.
                     EXPECT_TRUE(c->activeSelf());
                     EXPECT_FALSE(c->activeInHierarchy());
                     p->SetActive(true);
                 },
                 {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "p:OnDisable", "c:OnDisable", "p:OnEnable",
                  "c:OnEnable"}},
        HookCase{"ChildOfInactiveParentWakesWithParent",
                 [](Engine& e) {
                     GameObject* p = e.scene().CreateInactiveGameObject("P");
                     // The child's own flag is active, but under an inactive parent it does not
                     // wake, so adding the recorder leaves no entry.
                     GameObject* c = e.scene().CreateGameObject("C", p);
                     AddRecorder(c, "c");
                     Events().push_back("--");
                     p->SetActive(true);
                 },
                 {"--", "c:Awake", "c:OnEnable"}},
        HookCase{"DestroyedImmediately",
                 [](Engine& e) {
                     GameObject* p = e.scene().CreateGameObject("P");
                     AddRecorder(p, "p");
                     AddRecorder(e.scene().CreateGameObject("C", p), "c");
                     // The whole tree gets OnDisable before any of it gets OnDestroy, parent first
                     // in both rounds.
                     e.scene().DestroyImmediate(p);
                 },
                 {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable", "p:OnDisable", "c:OnDisable", "p:OnDestroy",
                  "c:OnDestroy"}},
        HookCase{"DestroyedDeferredRunsHooksAtFrameEnd",
                 [](Engine& e) {
                     GameObject* g = e.scene().CreateGameObject("A");
                     AddRecorder(g, "a");
                     // Only queues the object: no hook runs before the mark.
                     e.scene().Destroy(g);
                     Events().push_back("--");
                     e.RunFrame(0);
                 },
                 // Still alive for the rest of the frame, so it starts and updates once.
                 {"a:Awake", "a:OnEnable", "--", "a:Start", "a:Update", "a:LateUpdate", "a:OnDisable",
                  "a:OnDestroy"}},
        HookCase{"NeverActiveObjectGetsNoDestroyHook",
                 [](Engine& e) {
                     GameObject* g = e.scene().CreateInactiveGameObject("A");
                     AddRecorder(g, "a");
                     // Without an Awake there is no OnDisable or OnDestroy to match it, so the
                     // list stays empty.
                     e.scene().DestroyImmediate(g);
                 },
                 {}},
        HookCase{"Instantiated",
                 [](Engine& e) {
                     GameObject* tpl = e.templates().CreateGameObject("T");
                     auto* r = tpl->AddComponent<Recorder>();
                     // Set on the template, so the copy has the label before its Awake and no
                     // entry needs renaming.
                     r->label = "copy";
                     Events().clear();  // templates never wake; nothing should be recorded anyway
                     e.scene().Instantiate(tpl);
                     e.RunFrame(kStep);
                 },
                 {"copy:Awake", "copy:OnEnable", "copy:Start", "copy:FixedUpdate", "copy:Update", "copy:LateUpdate"}},
        HookCase{"ComponentAddedDuringUpdateStartsNextFrame",
                 [](Engine& e) {
                     struct Adder : Component {
                         void Update() override {
                             // Without this guard another Recorder would be added on every frame.
                             if (done) return;
                             done = true;
                             Events().push_back("adder:Update");
                             // Awake and OnEnable run inside this call, under the default label
                             // "r"; the hooks from Start on report as "late".
                             auto* r = gameObject()->AddComponent<Recorder>();
                             r->label = "late";
                         }
                         bool done = false;
                     };
                     e.scene().CreateGameObject("A")->AddComponent<Adder>();
                     // The new component has not started, so it gets no LateUpdate in this frame
                     // either.
                     e.RunFrame(0);
                     Events().push_back("--");
                     e.RunFrame(kStep);
                 },
                 {"adder:Update", "r:Awake", "r:OnEnable", "--", "late:Start", "late:FixedUpdate", "late:Update",
                  "late:LateUpdate"}},
        // A started component enabled by another's Update joins the Update
        // list during the pass: it waits for the next Update, but the
        // LateUpdate pass that follows is a new pass and calls it.
        HookCase{"EnabledDuringUpdateJoinsFromTheNextPass",
                 [](Engine& e) {
                     Recorder* r = AddRecorder(e.scene().CreateGameObject("A"), "a");
                     // Lets the component start first, so that enabling it later brings no Start
                     // and the list shows only when it joins the passes.
                     e.RunFrame(0);
                     r->SetEnabled(false);
                     e.scene().CreateGameObject("E")->AddComponent<Enabler>()->target = r;
                     Events().push_back("--");
                     e.RunFrame(0);
                     Events().push_back("--");
                     // The target is enabled by now, so the enabler stays silent and both of its
                     // frame hooks run.
                     e.RunFrame(0);
                 },
                 {"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:OnDisable", "--",
                  "enabler:Update", "a:OnEnable", "a:LateUpdate", "--", "a:Update", "a:LateUpdate"}},
        // Two physics steps in one frame are two FixedUpdate passes.
        HookCase{"EnabledDuringFixedUpdateJoinsAtTheNextStep",
                 [](Engine& e) {
                     Recorder* r = AddRecorder(e.scene().CreateGameObject("A"), "a");
                     e.RunFrame(0);
                     r->SetEnabled(false);
                     auto* en = e.scene().CreateGameObject("E")->AddComponent<Enabler>();
                     en->target = r;
                     en->inFixedUpdate = true;
                     Events().push_back("--");
                     // The enabler acts in the first step and the target joins in the second, so
                     // two steps give a single a:FixedUpdate.
                     e.RunFrame(2 * kStep);
                 },
                 {"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:OnDisable", "--",
                  "enabler:FixedUpdate", "a:OnEnable", "a:FixedUpdate", "a:Update", "a:LateUpdate"}},
        HookCase{"DisabledComponentWakesButGetsNoFrames",
                 [](Engine& e) {
                     GameObject* g = e.scene().CreateInactiveGameObject("A");
                     Recorder* r = AddRecorder(g, "a");
                     // Disabled before the object wakes: Awake still runs on activation, while
                     // OnEnable and Start wait until the component is enabled.
                     r->SetEnabled(false);
                     g->SetActive(true);
                     e.RunFrame(kStep);
                     Events().push_back("--");
                     // OnEnable runs at once here, and Start follows in the next frame.
                     r->SetEnabled(true);
                     e.RunFrame(kStep);
                 },
                 {"a:Awake", "--", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

TEST(HookOrderExtra, DefaultHooksDropOffTheLists) {
    // A hook left to the default is called once (that is how the scene learns
    // it is the default) and never again, even after the component is
    // disabled and enabled; an overridden hook stays.
    struct Plain : Component {};
    struct UpdateOnly : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    using H = Scene::FrameHook;
    Engine engine(true);
    Scene& scene = engine.scene();
    auto* plain = scene.CreateGameObject("A")->AddComponent<Plain>();
    auto* only = scene.CreateGameObject("B")->AddComponent<UpdateOnly>();

    engine.RunFrame(0);  // both start and join every list; no physics step yet
    // The two components and their objects' Transforms.
    EXPECT_EQ(scene.CallsPending(H::FixedUpdate), 4u);
    // All four had their first Update in that frame. Plain and the two Transforms dropped off,
    // which leaves UpdateOnly.
    EXPECT_EQ(scene.CallsPending(H::Update), 1u);
    // Neither component overrides LateUpdate, so one pass empties the list.
    EXPECT_EQ(scene.CallsPending(H::LateUpdate), 0u);

    engine.RunFrame(kStep);
    // The first physics step makes the one call that each of the four entries was waiting for.
    EXPECT_EQ(scene.CallsPending(H::FixedUpdate), 0u);
    EXPECT_EQ(scene.CallsPending(H::Update), 1u);
    EXPECT_EQ(only->updates, 2);

    plain->SetEnabled(false);
    only->SetEnabled(false);
    // Disabling takes a component off the list even if it overrides the hook.
    EXPECT_EQ(scene.CallsPending(H::Update), 0u);
    plain->SetEnabled(true);
    only->SetEnabled(true);
    engine.RunFrame(kStep);
    EXPECT_EQ(scene.CallsPending(H::FixedUpdate), 0u);
    // UpdateOnly is back after being enabled again, while Plain is not.
    EXPECT_EQ(scene.CallsPending(H::Update), 1u);
    EXPECT_EQ(scene.CallsPending(H::LateUpdate), 0u);
    // Two frames before the disabling and one after it make 3.
    EXPECT_EQ(only->updates, 3);
}

TEST(HookOrderExtra, DestroyingAnotherObjectDuringUpdateSkipsIt) {
    struct Killer : Component {
        Ref<GameObject> victim;
        void Update() override {
            // The Ref yields null once the victim is gone, so later updates do nothing.
            if (GameObject* v = victim.Get()) scene()->DestroyImmediate(v);
        }
    };
    Engine engine(true);
    Events().clear();
    // The expected list needs this Update to run before the victim's, so K is created first.
    auto* k = engine.scene().CreateGameObject("K")->AddComponent<Killer>();
    GameObject* v = engine.scene().CreateGameObject("V");
    AddRecorder(v, "v");
    k->victim = v;
    engine.RunFrame(0);
    // The victim started (Start precedes all Updates) but never got its Update.
    EXPECT_EQ(Events(), (std::vector<std::string>{"v:Awake", "v:OnEnable", "v:Start", "v:OnDisable", "v:OnDestroy"}));
}

}  // namespace
