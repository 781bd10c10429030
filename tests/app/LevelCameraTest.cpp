// Every designed level seen through the real game on every screen shape we
// ship for: each visible piece lies inside the screen's safe area with room
// to spare, clear of the top-left buttons, also with the containers turned
// to any angle, and the level is as large as the screen allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "../shared/LevelSample.h"
#include "PlaySession.h"
#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceServices.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "level/BucketsManager.h"
#include "level/LevelCamera.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "sdksim/SdkSimulator.h"

namespace {

using engine::Rect;

struct Shape {
    const char* name;
    int w, h;
    Rect safe;  // zero size: the whole screen
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// What a player must see: pieces this far inside the safe area (a share of
// the play column's shorter side), never over the top-left buttons.
constexpr float kMinMargin = 0.03f;
// The widest play column (a tablet's 3:4); wider screens show it centred.
constexpr float kColumnAspect = 0.75f;

Rect Bounds2D(const engine::Camera& cam, const engine::Bounds& b) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        engine::Vector3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
        engine::Vector3 s = cam.WorldToScreenPoint(c);
        EXPECT_GT(s.z, cam.nearClipPlane) << "a corner behind the near plane";
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Covers(const Rect& a, const Rect& b) {
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 0.5f;
}

std::string Show(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f..%.0f] x [%.0f..%.0f]", r.x, r.x + r.width, r.y, r.y + r.height);
    return buf;
}

class LevelCameraTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        engine::Log::Init(true);
        levelcheck::ResetProcessState();
        SdkSimulator::Uninstall();
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (data_.path() / "data").string();
        o.assetDir = CUPDROP_ASSET_DIR;
        o.sdkSimulator = true;  // as the game runs: ads, so the banner strip
        o.windowWidth = GetParam().w;
        o.windowHeight = GetParam().h;
        app_ = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app_->Setup());
        if (GetParam().safe.width > 0) engine::DeviceServices::Instance().SetSafeArea(GetParam().safe);
        driver_ = app_->MakeDriver();
        lines_ = std::make_unique<levelcheck::LineRunner>(*driver_);
        // Past the first level, whose hint label is shown only once.
        Run(std::string("pref set ") + PlayerData::key_CurCountLevel + " int 1");
        Run("frames 1");
    }
    void TearDown() override {
        lines_.reset();
        driver_.reset();
        app_.reset();
        SdkSimulator::Uninstall();
        engine::DeviceServices::Instance().Reset();
    }
    void Run(const std::string& line) { ASSERT_TRUE(lines_->Run(line)) << lines_->error; }

    // The rectangle around the top-left buttons, from the live UI.
    Rect CornerButtons() {
        Rect all{};
        for (const char* path : {"/Canvas/Top/btn_setting", "/Canvas/Top/btn_shop", "/Canvas/Top/Btn_Rate", "/Canvas/Top/Btn_More"}) {
            engine::GameObject* g = app_->engine().scene().FindByPathIncludingInactive(path);
            if (!g) continue;
            auto* rt = dynamic_cast<engine::RectTransform*>(g->transform());
            engine::Vector3 c[4];
            rt->GetWorldCorners(c);
            Rect r{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
            if (all.width <= 0) {
                all = r;
                continue;
            }
            float x1 = std::max(all.x + all.width, r.x + r.width), y1 = std::max(all.y + all.height, r.y + r.height);
            all.x = std::min(all.x, r.x), all.y = std::min(all.y, r.y);
            all.width = x1 - all.x, all.height = y1 - all.y;
        }
        return all;
    }

    // The rectangles of every visible piece of the level on screen now.
    std::vector<std::pair<std::string, Rect>> Pieces(const engine::GameObject& level) {
        const engine::Camera* cam = engine::Camera::main();
        std::vector<std::pair<std::string, Rect>> out;
        for (engine::MeshRenderer* r : level.GetComponentsInChildren<engine::MeshRenderer>()) {
            engine::Bounds b;
            if (r->enabled() && r->worldBounds(b)) out.emplace_back(r->gameObject()->Path(), Bounds2D(*cam, b));
        }
        return out;
    }

    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
    std::unique_ptr<levelcheck::LineRunner> lines_;

private:
    levelcheck::TempFolder data_;
};

TEST_P(LevelCameraTest, EveryDesignedLevelIsWhollyInViewAndClearOfTheCornerButtons) {
    const Shape& shape = GetParam();
    float w = static_cast<float>(shape.w), h = static_cast<float>(shape.h);
    Rect safe = shape.safe.width > 0 ? shape.safe : Rect{0, 0, w, h};
    float column = std::min(safe.width, safe.height * kColumnAspect);
    float m = kMinMargin * std::min(column, safe.height);
    Rect inside{safe.x + (safe.width - column) / 2 + m, safe.y + m, column - 2 * m, safe.height - 2 * m};

    for (const std::string& name : testlevels::Sweep(levelcheck::ReadLevelList(CUPDROP_ASSET_DIR), 3)) {
        SCOPED_TRACE(name + " at " + shape.name);
        Run("level " + name);
        Run("frames 1");
        engine::GameObject* level = SceneMangment::Instance()->CurrentLevel();
        ASSERT_NE(level, nullptr);
        Rect corner = CornerButtons();
        ASSERT_GT(corner.width, 0);

        auto check = [&](const char* pose) {
            Rect all{};
            bool first = true;
            for (const auto& [path, r] : Pieces(*level)) {
                EXPECT_TRUE(r.x >= inside.x && r.y >= inside.y && r.x + r.width <= inside.x + inside.width &&
                            r.y + r.height <= inside.y + inside.height)
                    << pose << ": " << path << " at " << Show(r) << " leaves " << Show(inside);
                EXPECT_FALSE(Covers(r, corner)) << pose << ": " << path << " at " << Show(r)
                                                << " is under the corner buttons " << Show(corner);
                if (first) all = r, first = false;
                float x1 = std::max(all.x + all.width, r.x + r.width), y1 = std::max(all.y + all.height, r.y + r.height);
                all.x = std::min(all.x, r.x), all.y = std::min(all.y, r.y);
                all.width = x1 - all.x, all.height = y1 - all.y;
            }
            return all;
        };
        Rect all = check("as built");
        // Not merely inside: standing far back would pass the checks above.
        // The level fills much of the column's width or of its height (the
        // top bar and the banner strip take a third of a tablet's height, and
        // the room kept for the containers' turns is not counted here).
        float fill = std::max(all.width / inside.width, all.height / inside.height);
        EXPECT_GT(fill, 0.5f) << "the level takes " << Show(all) << " of " << Show(inside);

        // A container turns as far as the player drags it.
        std::vector<engine::Transform*> turned;
        for (BucketsManager* b : level->GetComponentsInChildren<BucketsManager>()) turned.push_back(b->transform());
        for (engine::GameObject* g : app_->engine().scene().FindGameObjectsWithTag("Player")) turned.push_back(g->transform());
        for (float angle : {45.0f, 90.0f, 135.0f, 180.0f, 270.0f}) {
            std::vector<engine::Quaternion> before;
            for (engine::Transform* t : turned) {
                before.push_back(t->localRotation());
                t->Rotate(engine::Vector3{0, 0, 1}, angle, engine::Space::Self);
            }
            check(("turned " + std::to_string(static_cast<int>(angle))).c_str());
            for (size_t i = 0; i < turned.size(); ++i) turned[i]->SetLocalRotation(before[i]);
        }
        if (HasFailure()) return;  // one level's report is enough to read
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LevelCameraTest,
    ::testing::Values(Shape{"540x960", 540, 960, {}}, Shape{"720x1280", 720, 1280, {}},
                      Shape{"1080x2340", 1080, 2340, {}}, Shape{"1440x3200", 1440, 3200, {}},
                      Shape{"1170x2532", 1170, 2532, {}}, Shape{"1536x2048", 1536, 2048, {}},
                      Shape{"1280x720", 1280, 720, {}},
                      // A notch at the top and a gesture bar at the bottom.
                      Shape{"1080x2340_notch", 1080, 2340, {0, 63, 1080, 2340 - 63 - 132}}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
