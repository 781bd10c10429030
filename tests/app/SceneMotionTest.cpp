// The main scene's small motions: the dots drifting over the background and
// the wobble of the buttons that ask for the player's attention (the skip and
// the video offers), read back through the driver as the game runs.
#include <algorithm>
#include <string>

#include "GameScenario.h"

using namespace scenario;

namespace {

class SceneMotion : public GameScenario {
protected:
    Json Offset() {
        return Component(Dump("/BackgroundPattern"), "MeshRenderer")["materials"][0]["textureOffset"];
    }
    double TurnZ(const std::string& path) {
        return Component(Dump(path), "RectTransform")["rotation"][2].get<double>();
    }
    static bool Has(const Json& dump, const std::string& type) {
        for (const auto& c : dump["components"])
            if (c["type"] == type) return true;
        return false;
    }
};

TEST_F(SceneMotion, TheBackgroundDotsDriftAtTheirRateAndKeepDrifting) {
    Json rate = Component(Dump("/BackgroundPattern"), "ScrollingUVs")["uvAnimationRate"];
    ASSERT_TRUE(rate.is_array());
    EXPECT_NE(rate[0].get<double>(), 0.0);
    Json before = Offset();
    One("wait 2");
    Json after = Offset();
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(after[i].get<double>() - before[i].get<double>(), 2 * rate[i].get<double>(), 0.02) << i;
    // Across a level change too: the pattern belongs to the scene, not the level.
    One("level levels/t_win");
    One("wait 1");
    EXPECT_GT(Offset()[0].get<double>(), after[0].get<double>());
}

// Every button that offers a video, and the skip, rocks and pulses.
TEST_F(SceneMotion, TheAttentionButtonsCarryTheWobble) {
    for (const char* path : {"/Canvas/btn_skip", "/Canvas/LvlCompletedMenu/Panel/btn_Get",
                             "/Canvas/LuckySkinUI/Panel/btn_confim", "/Canvas/HintMessageBoxUI/Panel/btn_GetCoin",
                             "/Canvas/GachaUI/Panel/btn_Ad", "/Canvas/ShopUI/Panel/btn_get"}) {
        EXPECT_TRUE(Has(Dump(path), "ButtonEffect")) << path;
    }
    // Quiet buttons stay still.
    for (const char* path : {"/Canvas/Top/btn_shop", "/Canvas/LevelFailedMenu/Panel/btn_retry"})
        EXPECT_FALSE(Has(Dump(path), "ButtonEffect")) << path;
}

TEST_F(SceneMotion, TheSkipButtonRocksBetweenItsAnglesWhileShown) {
    Run("pref set levelFail int 1\nlevel levels/t_win\nframes 1");
    ASSERT_EQ(State()["screens"]["skipButton"], true);
    double lo = 360, hi = -360;
    for (int i = 0; i < 30; ++i) {
        One("frames 1");
        double z = TurnZ("/Canvas/btn_skip");
        if (z > 180) z -= 360;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    EXPECT_NEAR(hi, 5, 1.0);
    EXPECT_NEAR(lo, -5, 1.0);
    double scale = Component(Dump("/Canvas/btn_skip"), "RectTransform")["scale"][0].get<double>();
    EXPECT_GT(scale, 1.0);
    EXPECT_LE(scale, 1.1 + 1e-6);
}

}  // namespace
