/*
 * Checks that the first frames of an SdkManager put exactly one FaceBookSDKManager on the same
 * object without logging, and that asking for SdkManager's instance creates its object when the
 * scene has none.
 */
#include "sdk/SdkManager.h"

#include "sdk/FaceBookSDKManager.h"
#include "SdkFixture.h"

namespace sdktest {
namespace {

class SdkManagerTest : public SdkSimTest {};

TEST_F(SdkManagerTest, StartUpAddsTheSocialSdkToTheSameObjectQuietly) {
    engine::GameObject* host = scene().CreateGameObject("SdkManager");
    SdkManager* manager = host->AddComponent<SdkManager>();
    // Cleared after the component is added, so the final check covers only the frames.
    engine::Log::ClearCaptured();
    engine_->RunFrames(2);
    EXPECT_EQ(SdkManager::instance(), manager);
    EXPECT_TRUE(manager->keepAcrossSceneLoads);
    EXPECT_EQ(host->GetComponents<FaceBookSDKManager>().size(), 1u);
    EXPECT_EQ(FaceBookSDKManager::instance(), host->GetComponent<FaceBookSDKManager>());
    EXPECT_TRUE(engine::Log::TakeCaptured().empty());
}

TEST_F(SdkManagerTest, AskingForTheManagerCreatesItsObject) {
    // Asked first: unlike SdkManager's, this lookup gives null here.
    EXPECT_EQ(FaceBookSDKManager::instance(), nullptr);
    SdkManager* manager = SdkManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject()->name(), "SdkManager");
    EXPECT_EQ(scene().Find("SdkManager"), manager->gameObject());
    EXPECT_EQ(SdkManager::instance(), manager);
}

}  // namespace
}  // namespace sdktest
