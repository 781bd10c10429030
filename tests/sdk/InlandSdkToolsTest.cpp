/*
 * Checks the bridge component through which the game calls the ad and analytics SDK, using a
 * recorder in place of the real SDK. Each test builds a bare scene, gets the bridge through
 * instance() or adds it by hand, and compares the recorded calls with the expected names and
 * arguments. instance() depends on the active scene, and it creates a bridge only when a "Game
 * Manager" object exists there. Creating a bridge itself records an Initialize call, so tests that
 * compare the whole call list clear the recorder first.
 */
#include "sdk/InlandSdkTools.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "sdk/SdkRecorder.h"

namespace {

class InlandSdkToolsTest : public ::testing::Test {
protected:
    // The recorder is one object shared by all tests, so it is emptied before the scene exists.
    // The scene must be made active because the lookup in instance() works on the active one.
    void SetUp() override {
        SdkRecorder::Instance().Reset();
        scene = std::make_unique<engine::Scene>("InlandSdkToolsTest");
        engine::Scene::SetActive(scene.get());
    }
    // The recorder is reset last, so calls made while the scene is being destroyed do not reach
    // the next test.
    void TearDown() override {
        scene.reset();
        engine::Scene::SetActive(nullptr);
        SdkRecorder::Instance().Reset();
    }

    SdkRecorder& sdk() { return SdkRecorder::Instance(); }
    // Owns the objects and components the tests create; the raw pointers they hold are valid only
    // while it lives.
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(InlandSdkToolsTest, NoneBeforeGameManagerThenCreatedUnderItOnce) {
    // Without a "Game Manager" the lookup returns null and leaves the scene empty, so callers this
    // early must be ready for null.
    EXPECT_EQ(InlandSdkTools::instance(), nullptr);
    EXPECT_EQ(scene->objectCount(), 0u);

    engine::GameObject* gm = scene->CreateGameObject("Game Manager");
    InlandSdkTools* bridge = InlandSdkTools::instance();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->gameObject()->name(), "InlandSdk");
    EXPECT_EQ(bridge->gameObject()->parent(), gm);
    // A second lookup returns the same component, and the child count of 1 shows that no further
    // object was made.
    EXPECT_EQ(InlandSdkTools::instance(), bridge);
    EXPECT_EQ(gm->childCount(), 1u);
    // Creating the component initialises the SDK.
    EXPECT_EQ(sdk().Count("Initialize", {}), 1);
}

TEST_F(InlandSdkToolsTest, AComponentInTheSceneIsFoundAndTheFirstKeepsTheRole) {
    scene->CreateGameObject("Game Manager");
    InlandSdkTools* first = scene->CreateGameObject("A")->AddComponent<InlandSdkTools>();
    InlandSdkTools* second = scene->CreateGameObject("B")->AddComponent<InlandSdkTools>();
    EXPECT_EQ(InlandSdkTools::instance(), first);
    // Each component initialises the SDK when it is added, even the second one that is not in use.
    EXPECT_EQ(sdk().Count("Initialize", {}), 2);
    // Destroyed at once, so the next lookup can no longer find the first one and passes the role
    // to the second.
    scene->DestroyImmediate(first->gameObject());
    EXPECT_EQ(InlandSdkTools::instance(), second);
}

TEST_F(InlandSdkToolsTest, OperationsReachTheSdkMethodsByName) {
    scene->CreateGameObject("Game Manager");
    InlandSdkTools* bridge = InlandSdkTools::instance();
    ASSERT_NE(bridge, nullptr);
    sdk().SetConfigInt("keyLevel", 4);
    sdk().SetConfigBoolean("needPlayGachaHomeVideo", true);
    sdk().SetShowState("incentive_ad_2", true);
    sdk().SetChannelName("oppo");
    // Removes the Initialize recorded when the bridge was created. The configured values survive
    // this, as the reads below show.
    sdk().ClearCalls();

    EXPECT_EQ(bridge->GetConfigInt("keyLevel"), 4);
    // A key with no value reads as 0, and below as false, but the request still goes to the SDK
    // and is recorded.
    EXPECT_EQ(bridge->GetConfigInt("fstVideo"), 0);
    EXPECT_TRUE(bridge->GetConfigBoolean("needPlayGachaHomeVideo"));
    EXPECT_FALSE(bridge->GetConfigBoolean("other"));
    EXPECT_TRUE(bridge->ShowState("incentive_ad_2"));
    EXPECT_FALSE(bridge->ShowState("showMarket"));
    EXPECT_EQ(bridge->GetChannelName(), "oppo");
    bridge->ExitSDK();
    bridge->Initialize();

    // Compared with the whole recording, so a missing, extra or reordered call fails the test as
    // much as a wrong argument.
    const std::vector<SdkCall> expected = {
        {"GetConfigInt", {"keyLevel"}},
        {"GetConfigInt", {"fstVideo"}},
        {"GetConfigBoolean", {"needPlayGachaHomeVideo"}},
        {"GetConfigBoolean", {"other"}},
        {"showState", {"incentive_ad_2"}},
        {"showState", {"showMarket"}},
        {"getChannelName", {}},
        {"exit", {}},
        {"Initialize", {}},
    };
    EXPECT_EQ(sdk().calls(), expected);
}

TEST_F(InlandSdkToolsTest, CustomEventIsSentAndLogged) {
    engine::Log::Init(true);
    scene->CreateGameObject("Game Manager");
    // Discards the lines logged so far, so the search below sees only what follows.
    engine::Log::ClearCaptured();
    InlandSdkTools::instance()->CustomEvent("key_gameAwake");
    EXPECT_EQ(sdk().Count("CustomEvent", {"key_gameAwake"}), 1);
    bool logged = false;
    for (const std::string& line : engine::Log::TakeCaptured())
        if (line.find("打点信息：key_gameAwake") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

// The flag picks the prefix of the level name: 7 with false gives "level_7", 3 with true gives
// "specialLevel_3". Each failure makes two calls in a fixed order, first failLevel and then the
// event map with the same name.
TEST_F(InlandSdkToolsTest, LevelFailNamesTheLevelAndSendsTheLevelMap) {
    scene->CreateGameObject("Game Manager");
    InlandSdkTools* bridge = InlandSdkTools::instance();
    sdk().ClearCalls();
    bridge->LevelFail(7, false);
    bridge->LevelFail(3, true);
    const std::vector<SdkCall> expected = {
        {"failLevel", {"level_7"}},
        {"CustomEventMap", {"Level", "LevelFail", "level_7"}},
        {"failLevel", {"specialLevel_3"}},
        {"CustomEventMap", {"Level", "LevelFail", "specialLevel_3"}},
    };
    EXPECT_EQ(sdk().calls(), expected);
}

}  // namespace
