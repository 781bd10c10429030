/*
 * Exercises object lifetime, lookup by name, path and tag, template copying and the transform
 * hierarchy through a real Engine. The fixture gives each test its own engine and registers the
 * recording components before the body runs. Tests then build objects, destroy, move or copy them,
 * and run frames where a change is deferred. Ref handles serve as the probe for whether an object
 * still lives, because a raw pointer cannot tell.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;
using coretest::Holder;
using coretest::Recorder;

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { coretest::RegisterTestTypes(); }
    Engine engine{true};
    // Must stay below engine: members initialise in declaration order, and this reference is taken
    // from the engine's own scene.
    Scene& scene = engine.scene();
};

TEST_F(SceneTest, RefReadsNullAfterDestroy) {
    GameObject* g = scene.CreateGameObject("A");
    auto* r = g->AddComponent<Recorder>();
    Ref<GameObject> go(g);
    Ref<Recorder> comp(r);
    ASSERT_EQ(go.Get(), g);
    ASSERT_EQ(comp.Get(), r);

    scene.Destroy(g);
    EXPECT_EQ(go.Get(), g) << "a deferred destroy keeps the object until the frame ends";
    // A frame of zero length still reaches the frame end, which is where the deferred destroy is
    // carried out. The component handle goes null as well, because the component dies with its
    // object.
    engine.RunFrame(0);
    EXPECT_EQ(go.Get(), nullptr);
    EXPECT_EQ(comp.Get(), nullptr);
    EXPECT_FALSE(go);

    // A new object reusing the slot must not revive the old handle.
    GameObject* h = scene.CreateGameObject("B");
    EXPECT_EQ(go.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(h).Get(), h);
}

TEST_F(SceneTest, DestroyedComponentRefReadsNullButObjectStays) {
    GameObject* g = scene.CreateGameObject("A");
    Ref<Recorder> comp(g->AddComponent<Recorder>());
    scene.DestroyImmediate(comp.Get());
    EXPECT_EQ(comp.Get(), nullptr);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene.Find("A"), g);
}

TEST_F(SceneTest, TagLookupSeesDeferredDestroyUntilFrameEndButNotImmediate) {
    std::vector<GameObject*> balls;
    for (int i = 0; i < 4; ++i) {
        GameObject* b = scene.CreateGameObject("Ball" + std::to_string(i));
        b->SetTag("Ball");
        balls.push_back(b);
    }
    ASSERT_EQ(scene.CountWithTag("Ball"), 4);
    // Two of the four balls leave by different routes. Ball 1 drops out at once, leaving 3; ball 0
    // is still counted until the frame ends, which leaves 2.
    scene.Destroy(balls[0]);
    scene.DestroyImmediate(balls[1]);
    EXPECT_EQ(scene.CountWithTag("Ball"), 3) << "only the immediate destroy is gone within the frame";
    EXPECT_EQ(scene.FindGameObjectsWithTag("Ball").size(), 3u);
    engine.RunFrame(0);
    EXPECT_EQ(scene.CountWithTag("Ball"), 2);
}

TEST_F(SceneTest, DelayedDestroyWaitsForGameTime) {
    GameObject* g = scene.CreateGameObject("A");
    Ref<GameObject> ref(g);
    scene.Destroy(g, 0.2f);
    // 0.15 s is short of the 0.2 s delay; the next 0.1 s brings the total to 0.25 s and passes it.
    engine.RunFor(0.15f);
    EXPECT_TRUE(ref);
    engine.RunFor(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, LookupsSeeActiveObjectsOnly) {
    GameObject* canvas = scene.CreateGameObject("Canvas");
    GameObject* top = scene.CreateGameObject("Top", canvas);
    GameObject* coin = scene.CreateGameObject("txt_coin", top);
    coin->SetTag("Player");
    EXPECT_EQ(scene.FindByPath("/Canvas/Top/txt_coin"), coin);
    EXPECT_EQ(scene.Find("txt_coin"), coin);
    EXPECT_EQ(scene.FindWithTag("Player"), coin);

    // Only the middle object is switched off. The coin's own flag is not touched, yet it drops out
    // of every ordinary lookup because an ancestor is inactive.
    top->SetActive(false);
    EXPECT_EQ(scene.FindByPath("/Canvas/Top/txt_coin"), nullptr);
    EXPECT_EQ(scene.Find("txt_coin"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
    EXPECT_EQ(scene.CountWithTag("Player"), 0);
    EXPECT_EQ(scene.FindByPathIncludingInactive("/Canvas/Top/txt_coin"), coin);

    top->SetActive(true);
    EXPECT_EQ(scene.FindByPath("/Canvas/Nope/txt_coin"), nullptr);
    // A path has to match to its last part; running past a leaf gives null, not the deepest object
    // reached.
    EXPECT_EQ(scene.FindByPath("/Canvas/Top/txt_coin/deeper"), nullptr);
}

TEST_F(SceneTest, TagChangesKeepTheIndexRight) {
    GameObject* g = scene.CreateGameObject("A");
    g->SetTag("Ball");
    // Retagging has to take the object out of the old tag's count as well as add it to the new
    // one.
    g->SetTag("Key");
    EXPECT_EQ(scene.CountWithTag("Ball"), 0);
    EXPECT_EQ(scene.CountWithTag("Key"), 1);
    scene.DestroyImmediate(g);
    EXPECT_EQ(scene.CountWithTag("Key"), 0);
}

TEST_F(SceneTest, InstantiateRemapsReferencesIntoTheCopy) {
    GameObject* outside = scene.CreateGameObject("Outside");
    // Templates live apart from the scene, with tag counts of their own, so a tagged template does
    // not show up in scene lookups.
    GameObject* tpl = engine.templates().CreateGameObject("Level");
    GameObject* cup = engine.templates().CreateGameObject("Cup", tpl);
    auto* rec = cup->AddComponent<Recorder>();
    rec->label = "cup";
    rec->count = 3;
    auto* h = tpl->AddComponent<Holder>();
    h->inside = cup;
    h->outside = outside;
    h->recorder = rec;
    // The list mixes the three cases a copy has to tell apart: a child of the template, an object
    // outside it, and the template root itself.
    h->list = {cup, outside, tpl};
    h->speed = 2.5f;
    tpl->transform()->SetLocalPosition({1, 2, 3});
    cup->SetTag("Player");

    GameObject* parent = scene.CreateGameObject("LevelParent");
    GameObject* copy = scene.Instantiate(tpl, parent);
    ASSERT_NE(copy, nullptr);
    GameObject* copyCup = copy->FindChild("Cup");
    ASSERT_NE(copyCup, nullptr);
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);

    EXPECT_EQ(ch->inside.Get(), copyCup);
    EXPECT_EQ(ch->outside.Get(), outside) << "references outside the copied tree are kept";
    EXPECT_EQ(ch->recorder.Get(), copyCup->GetComponent<Recorder>());
    ASSERT_EQ(ch->list.size(), 3u);
    EXPECT_EQ(ch->list[0].Get(), copyCup);
    EXPECT_EQ(ch->list[1].Get(), outside);
    // The third entry pointed at the template root, so in the copy it must point at the copy's
    // root.
    EXPECT_EQ(ch->list[2].Get(), copy);
    EXPECT_FLOAT_EQ(ch->speed, 2.5f);
    EXPECT_EQ(copyCup->GetComponent<Recorder>()->count, 3);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(scene.CountWithTag("Player"), 1);
    EXPECT_EQ(engine.templates().CountWithTag("Player"), 1);

    // The template is untouched and still points at its own child.
    EXPECT_EQ(h->inside.Get(), cup);
    // Destroying the copy leaves the template alone.
    scene.DestroyImmediate(copy);
    EXPECT_EQ(h->inside.Get(), cup);
    EXPECT_EQ(scene.CountWithTag("Player"), 0);
}

TEST_F(SceneTest, SetParentKeepsOrResetsTheWorldPose) {
    GameObject* a = scene.CreateGameObject("A");
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a->transform()->SetLocalScale({2, 2, 2});
    GameObject* b = scene.CreateGameObject("B");
    b->transform()->SetLocalPosition({1, 2, 3});

    // With true the world pose is kept. B stays at (1, 2, 3) although A is moved, turned and
    // doubled in size, and a world scale of 1 under a parent of 2 means its local scale became
    // 0.5.
    b->transform()->SetParent(a->transform(), true);
    Vector3 p = b->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_NEAR(b->transform()->lossyScale().x, 1, 1e-4);

    GameObject* c = scene.CreateGameObject("C");
    c->transform()->SetLocalPosition({1, 0, 0});
    // With false the local values are kept and the world pose changes: (1, 0, 0) doubled is (2, 0,
    // 0), turned it is (0, 0, -2), and adding A's position gives (10, 0, -2).
    c->transform()->SetParent(a->transform(), false);
    EXPECT_EQ(c->transform()->localPosition(), (Vector3{1, 0, 0}));
    // Rotated 90° about Y and scaled by 2: local +X lands at world -Z.
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, -2, 1e-4);

    // Refused: a parent under its own child.
    a->transform()->SetParent(c->transform());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(SceneTest, SiblingOrder) {
    GameObject* p = scene.CreateGameObject("P");
    GameObject* a = scene.CreateGameObject("a", p);
    scene.CreateGameObject("b", p);
    scene.CreateGameObject("c", p);
    // The order a, b, c becomes b, c, a, so a ends at index 2.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(0)->gameObject()->name(), "b");
    EXPECT_EQ(p->transform()->GetChild(2)->gameObject()->name(), "a");
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
    a->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), a->transform());
    // An index past the last child gives null.
    EXPECT_EQ(p->transform()->GetChild(5), nullptr);
}

TEST_F(SceneTest, MovingUnderAnInactiveParentDisables) {
    coretest::Events().clear();
    GameObject* hidden = scene.CreateInactiveGameObject("Hidden");
    GameObject* g = scene.CreateGameObject("G");
    g->AddComponent<Recorder>()->label = "g";
    // Drops whatever hooks ran while the component was added, so that the list holds only what the
    // move causes.
    coretest::Events().clear();
    g->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_EQ(coretest::Events(), std::vector<std::string>{"g:OnDisable"});
}

TEST_F(SceneTest, ObjectsAreFreedWithTheScene) {
    // The baseline is taken with the fixture's own engine already alive, so only the inner
    // engine's objects can change it.
    size_t before = Object::LiveCount();
    {
        Engine e2(true);
        GameObject* g = e2.scene().CreateGameObject("A");
        for (int i = 0; i < 10; ++i) e2.scene().CreateGameObject("c", g)->AddComponent<Recorder>();
        EXPECT_GT(Object::LiveCount(), before);
    }
    // The inner engine and its scene are destroyed by now, so the fixture's scene is made the
    // active one again.
    Scene::SetActive(&scene);
    EXPECT_EQ(Object::LiveCount(), before);
}

}  // namespace

namespace {

// Adds nothing to Transform; a distinct type is all that ReplaceTransform needs here.
class TallTransform : public engine::Transform {};

TEST(SceneSwap, ReplacingAStartedTransformLeavesNoStaleEntry) {
    engine::Engine engine(true);
    engine::GameObject* g = engine.scene().CreateGameObject("A");
    engine.scene().RunPendingStarts();  // the plain transform is on the per-frame lists now
    // Has to come after RunPendingStarts: a transform that had not started would not be on the
    // per-frame lists, and there would be no old entry to remove.
    auto* t = g->ReplaceTransform<TallTransform>();
    EXPECT_EQ(g->transform(), t);
    engine.RunFrame(engine::Time::kFixedDeltaTime);  // would touch the freed transform
    engine.RunFrame(engine::Time::kFixedDeltaTime);
    EXPECT_EQ(g->transform(), t);
}

}  // namespace
