/*
 * Checks how delegates compare, what they do once their target is gone, and how an event calls its
 * listeners. Bound delegates are equal when object and method match, which is what lets an event
 * remove a listener through a newly made delegate. Calling a delegate whose component or owner has
 * been destroyed does nothing.
 */
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Delegate.h"

using namespace engine;

namespace {

struct Target : Component {
    int a = 0, b = 0;
    void OnA() { ++a; }
    void OnB() { ++b; }
    void Add(int n) { a += n; }
};

struct Plain {
    int calls = 0;
    void Hit() { ++calls; }
};

TEST(Delegate, EqualityIsObjectPlusMethod) {
    Engine engine(true);
    auto* t1 = engine.scene().CreateGameObject("1")->AddComponent<Target>();
    auto* t2 = engine.scene().CreateGameObject("2")->AddComponent<Target>();
    using D = Delegate<>;
    EXPECT_EQ(D::Bind(t1, &Target::OnA), D::Bind(t1, &Target::OnA));
    EXPECT_FALSE(D::Bind(t1, &Target::OnA) == D::Bind(t1, &Target::OnB));
    EXPECT_FALSE(D::Bind(t1, &Target::OnA) == D::Bind(t2, &Target::OnA));
    auto lam = D::Lambda([] {});
    auto copy = lam;
    EXPECT_EQ(lam, copy);
    // Copies of a lambda delegate are equal, but two made separately differ even if their bodies
    // are the same.
    EXPECT_FALSE(lam == D::Lambda([] {}));
}

TEST(Delegate, DestroyedTargetIsSkipped) {
    Engine engine(true);
    GameObject* g = engine.scene().CreateGameObject("T");
    auto* t = g->AddComponent<Target>();
    auto d = Delegate<int>::Bind(t, &Target::Add);
    // The result tells whether the call was made: true here, false once the target is destroyed.
    EXPECT_TRUE(d(2));
    EXPECT_EQ(t->a, 2);
    engine.scene().DestroyImmediate(g);
    EXPECT_FALSE(d.IsAlive());
    EXPECT_FALSE(d(5));

    int lambdaCalls = 0;
    GameObject* owner = engine.scene().CreateGameObject("O");
    // The second argument ties the lambda to an owner. After the owner is destroyed the call is
    // skipped, so the count stays at 1.
    auto l = Delegate<>::Lambda([&] { ++lambdaCalls; }, owner);
    l();
    engine.scene().DestroyImmediate(owner);
    l();
    EXPECT_EQ(lambdaCalls, 1);
}

TEST(Delegate, PlainObjectsAreCalledDirectly) {
    Plain p;
    auto d = Delegate<>::Bind(&p, &Plain::Hit);
    d();
    d();
    EXPECT_EQ(p.calls, 2);
    EXPECT_EQ(d, Delegate<>::Bind(&p, &Plain::Hit));
}

TEST(Event, AddRemoveAndSnapshotInvoke) {
    Engine engine(true);
    auto* t = engine.scene().CreateGameObject("T")->AddComponent<Target>();
    Event<> ev;
    ev.Add(t, &Target::OnA);
    ev.Add(t, &Target::OnA);
    ev.Add(t, &Target::OnB);
    ev.Invoke();
    EXPECT_EQ(t->a, 2);
    EXPECT_EQ(t->b, 1);
    ev.Remove(t, &Target::OnA);  // a fresh delegate removes one of the equal entries
    ev.Invoke();
    // One OnA entry is left, so a goes from 2 to 3, and with OnB two entries remain.
    EXPECT_EQ(t->a, 3);
    EXPECT_EQ(ev.Count(), 2u);

    // A listener that removes itself during the call still lets the others run.
    Event<> ev2;
    int calls = 0;
    Delegate<> self;
    // self is captured by reference and read only when invoked, after the assignment is complete.
    self = Delegate<>::Lambda([&] {
        ++calls;
        ev2.Remove(self);
    });
    ev2.Add(self);
    ev2.AddListener([&] { ++calls; });
    ev2.Invoke();
    ev2.Invoke();
    // The first Invoke reaches both listeners and the second only the one that stayed: 2 + 1 = 3.
    EXPECT_EQ(calls, 3);
}

}  // namespace
