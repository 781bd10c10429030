/*
 * Checks which component takes the singleton role, when it is created on demand and when the role
 * is given up. A lookup returns the current holder, otherwise an active component found in the
 * active scene, otherwise a new one under an object named "Game Manager", and null if there is
 * none. SingletonProbe counts its hooks, so the tests can tell a lookup that ran Init from one
 * that only returned the holder.
 */
#include "core/MonoSingleton.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

// Global namespace on purpose: the created object is named after the class.
class SingletonProbe : public MonoSingleton<SingletonProbe> {
    CUPDROP_COMPONENT(SingletonProbe)
public:
    int initCount = 0;
    int awakeCount = 0;
    int quitCount = 0;
    void Init() override { ++initCount; }

protected:
    void OnAwake() override { ++awakeCount; }
    void OnQuit() override { ++quitCount; }
};

namespace {

// Lookups search the active scene, so each test makes its own scene active before anything else.
// Destroying it afterwards takes the probes with it.
class MonoSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = std::make_unique<engine::Scene>("MonoSingletonTest");
        engine::Scene::SetActive(scene.get());
    }
    void TearDown() override { scene.reset(); }

    SingletonProbe* AddProbe(const char* objectName) {
        return scene->CreateGameObject(objectName)->AddComponent<SingletonProbe>();
    }

    std::unique_ptr<engine::Scene> scene;
};

TEST_F(MonoSingletonTest, WithoutComponentOrGameManagerItIsNoneAndCreatesNothing) {
    scene->CreateGameObject("Other");
    EXPECT_EQ(SingletonProbe::Instance(), nullptr);
    EXPECT_EQ(scene->objectCount(), 1u);

    // An inactive "Game Manager" or an inactive component does not count.
    scene->CreateInactiveGameObject("Game Manager");
    // Together with "Other" this makes three objects, and the count checked below stays at three
    // because the failed lookup adds nothing.
    scene->CreateInactiveGameObject("Sleeper")->AddComponent<SingletonProbe>();
    EXPECT_EQ(SingletonProbe::Instance(), nullptr);
    EXPECT_EQ(scene->objectCount(), 3u);
}

TEST_F(MonoSingletonTest, WithGameManagerItCreatesOneChildNamedAfterTheClass) {
    engine::GameObject* gm = scene->CreateGameObject("Game Manager");
    SingletonProbe* first = SingletonProbe::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(gm->childCount(), 1u);
    EXPECT_EQ(gm->child(0)->name(), "SingletonProbe");
    EXPECT_EQ(gm->child(0)->GetComponent<SingletonProbe>(), first);
    EXPECT_EQ(first->awakeCount, 1);
    // Once from the creation hook, once from the lookup.
    EXPECT_EQ(first->initCount, 2);

    // A second lookup returns the holder at once: no further child and no further Init.
    EXPECT_EQ(SingletonProbe::Instance(), first);
    EXPECT_EQ(gm->childCount(), 1u);
    EXPECT_EQ(first->initCount, 2);
}

// The first probe takes the role on creation and gets Init. The second is awakened as usual but
// gets no Init, as the role is taken.
TEST_F(MonoSingletonTest, TheFirstComponentCreatedTakesTheRoleAndLaterOnesStayBeside) {
    scene->CreateGameObject("Game Manager");
    SingletonProbe* first = AddProbe("A");
    EXPECT_EQ(first->initCount, 1);
    SingletonProbe* second = AddProbe("B");
    EXPECT_EQ(second->initCount, 0);
    EXPECT_EQ(second->awakeCount, 1);

    EXPECT_EQ(SingletonProbe::Instance(), first);
    EXPECT_EQ(first->initCount, 1);
    // A "Game Manager" is present, so an object with the class's name would appear if a lookup had
    // wrongly created one.
    EXPECT_EQ(scene->Find("SingletonProbe"), nullptr);

    // Once its object is gone, the next lookup finds the other one in the scene.
    scene->DestroyImmediate(first->gameObject());
    EXPECT_EQ(SingletonProbe::Instance(), second);
    EXPECT_EQ(second->initCount, 1);
    EXPECT_EQ(scene->Find("SingletonProbe"), nullptr);
}

TEST_F(MonoSingletonTest, ANewSceneGetsItsOwnInstance) {
    SingletonProbe* old = AddProbe("Old");
    EXPECT_EQ(SingletonProbe::Instance(), old);

    // The new scene is built before the old one is destroyed by the assignment. After that old
    // dangles, and comparing it with fresh would prove nothing, since an address can be reused.
    scene = std::make_unique<engine::Scene>("Next");
    engine::Scene::SetActive(scene.get());
    // The new scene has neither a probe nor a "Game Manager", so null shows that the holder from
    // the old scene was forgotten.
    EXPECT_EQ(SingletonProbe::Instance(), nullptr);
    scene->CreateGameObject("Game Manager");
    SingletonProbe* fresh = SingletonProbe::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject()->parent()->name(), "Game Manager");
}

// Quitting gives up the role but leaves the object in the scene, so the same probe can take it
// again: Init goes from 1 to 2, while OnQuit has run once.
TEST_F(MonoSingletonTest, QuittingClearsTheRole) {
    SingletonProbe* probe = AddProbe("A");
    EXPECT_EQ(SingletonProbe::Instance(), probe);
    EXPECT_EQ(probe->initCount, 1);

    scene->BroadcastApplicationQuit();
    EXPECT_EQ(probe->quitCount, 1);
    // The role was free again, so this lookup searched and ran Init.
    EXPECT_EQ(SingletonProbe::Instance(), probe);
    EXPECT_EQ(probe->initCount, 2);
}

}  // namespace
