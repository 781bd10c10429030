// A finger on a container grabs it, in every designed level and under every
// character skin, as a player presses through the driver: from the
// container's position, on the middle and near the corners of its face, and on
// each ball inside it; a press on the empty background turns nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameScenario.h"
#include "LevelCheck.h"
#include "../shared/LevelSample.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "level/BucketsManager.h"

using namespace scenario;

namespace {

struct PressCase {
    std::string level;  // "levels/level01"
    uint32_t skin;      // character skin; 0 keeps the level's own containers
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.level << "+" << c.skin; }

std::vector<PressCase> Cases() {
    std::vector<PressCase> all;
    for (const std::string& level : testlevels::Sweep(levelcheck::ReadLevelList(CUPDROP_ASSET_DIR), 12))
        all.push_back({level, 0});
    // One container, and two of different sizes; every third skin under the sanitizers.
    for (uint32_t skin = 1001; skin <= 1012; skin += testlevels::kSampled ? 3 : 1)
        for (const char* level : {"levels/level01", "levels/level43"}) all.push_back({level, skin});
    return all;
}

float ZAngle(const engine::Transform* t) {
    engine::Vector3 r = t->rotation() * engine::Vector3::Right();
    return std::atan2(r.y, r.x) * 180.0f / 3.14159265f;
}

class ContainerPress : public GameScenario, public ::testing::WithParamInterface<PressCase> {
protected:
    bool WithSkins() const override { return true; }

    engine::Scene& scene() { return app_->engine().scene(); }

    // The level built afresh (fresh containers, balls where they start), its
    // containers' press areas made.
    engine::GameObject* Build() {
        Run("pref set key_playerCurSkin int " + std::to_string(GetParam().skin) + "\npref set key_pinCurSkin int 0");
        std::string path = One("level " + GetParam().level)["level"];
        One("frames 1");
        return scene().FindByPath(path);
    }
    std::vector<BucketsManager*> Containers(engine::GameObject* level) {
        return level->GetComponentsInChildren<BucketsManager>();
    }
    // What a player turns in a level with a drag pad.
    std::vector<engine::GameObject*> Turned(engine::GameObject* level) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* g : scene().FindGameObjectsWithTag("Player"))
            if (g->transform()->IsChildOf(level->transform())) out.push_back(g);
        return out;
    }
    // A drag of a fifth of the screen sideways from a viewport point.
    Json DragFrom(engine::Vector3 viewport) {
        double x1 = viewport.x < 0.5f ? viewport.x + 0.2 : viewport.x - 0.2;
        return One("drag " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
                   std::to_string(x1) + " " + std::to_string(viewport.y) + " 0.3");
    }
    static bool OnScreen(const engine::Vector3& v) { return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; }

    std::vector<float> Angles(engine::GameObject* level) {
        std::vector<float> out;
        for (BucketsManager* c : Containers(level)) out.push_back(ZAngle(c->transform()));
        return out;
    }

    // After one press in a fresh level whose containers stood at `before`: the
    // container at `index` took it (its sample point moved off zero) and
    // turned; `what` names the press.
    void ExpectGrabbed(engine::GameObject* level, const std::vector<float>& before, size_t index,
                       const std::string& what) {
        auto containers = Containers(level);
        ASSERT_LT(index, containers.size());
        for (size_t i = 0; i < containers.size(); ++i) {
            bool pressed = !(containers[i]->lastPos == engine::Vector3{});
            EXPECT_EQ(pressed, i == index) << what << ": " << containers[i]->gameObject()->Path();
        }
        EXPECT_GT(std::abs(ZAngle(containers[index]->transform()) - before[index]), 0.5f) << what << " did not turn it";
    }
};

TEST_P(ContainerPress, ThePressAnywhereOnAContainerTurnsIt) {
    engine::GameObject* level = Build();
    ASSERT_TRUE(level);
    auto containers = Containers(level);
    if (containers.empty()) {
        // A drag-pad level: the pad in front takes a press on any container.
        auto turned = Turned(level);
        ASSERT_FALSE(turned.empty()) << "a level turns something";
        for (size_t i = 0; i < turned.size(); ++i) {
            engine::GameObject* fresh = i == 0 ? level : Build();
            engine::GameObject* target = Turned(fresh)[i];
            One("drag " + target->Path() + " 0.2 0 0.3");
            EXPECT_GT(std::abs(ZAngle(target->transform())), 0.5f) << target->Path();
        }
        return;
    }

    for (size_t i = 0; i < containers.size(); ++i) {
        // From its own position, as the driver's object drag presses.
        level = Build();
        BucketsManager* c = Containers(level)[i];
        const std::string path = c->gameObject()->Path();
        std::vector<float> before = Angles(level);
        if (scene().FindByPath(path) == c->gameObject()) {
            Json drag = One("drag " + path + " 0.2 0 0.3");
            EXPECT_EQ(drag["hit"], path) << drag.dump();
        } else {
            // Two copies of one skin share a name: pressed where the second one stands.
            DragFrom(engine::Camera::main()->WorldToViewportPoint(c->transform()->position()));
        }
        ExpectGrabbed(level, before, i, "the press at " + path);

        // On its face: the middle and towards the four corners.
        const float corners[5][2] = {{0, 0}, {-0.8f, -0.8f}, {0.8f, -0.8f}, {-0.8f, 0.8f}, {0.8f, 0.8f}};
        for (const auto& corner : corners) {
            level = Build();
            c = Containers(level)[i];
            engine::BoxCollider* area = c->pressArea();
            ASSERT_TRUE(area) << path;
            engine::Vector3 half = area->size() * 0.5f;
            engine::Vector3 local = area->center() + engine::Vector3{corner[0] * half.x, corner[1] * half.y, -half.z};
            engine::Vector3 at = engine::Camera::main()->WorldToViewportPoint(c->transform()->TransformPoint(local));
            ASSERT_TRUE(OnScreen(at)) << path;
            before = Angles(level);
            DragFrom(at);
            ExpectGrabbed(level, before, i,
                          "the press on " + path + "'s face at " + std::to_string(corner[0]) + ", " +
                              std::to_string(corner[1]));
        }
    }

    // On each ball, where it starts: all lie in a container then.
    level = Build();
    std::vector<std::string> balls;
    for (engine::GameObject* b : scene().FindGameObjectsWithTag("Ball"))
        if (b->transform()->IsChildOf(level->transform())) balls.push_back(b->Path());
    ASSERT_FALSE(balls.empty());
    for (size_t k = 0; k < balls.size(); ++k) {
        if (k > 0) level = Build();
        // Skinned balls share a name: the k-th one of the fresh level.
        std::vector<engine::GameObject*> now;
        for (engine::GameObject* b : scene().FindGameObjectsWithTag("Ball"))
            if (b->transform()->IsChildOf(level->transform())) now.push_back(b);
        ASSERT_EQ(now.size(), balls.size());
        engine::Vector3 at = engine::Camera::main()->WorldToViewportPoint(now[k]->transform()->position());
        std::vector<float> before = Angles(level);
        DragFrom(at);
        size_t pressed = 0;
        auto fresh = Containers(level);
        for (size_t i = 0; i < fresh.size(); ++i)
            if (!(fresh[i]->lastPos == engine::Vector3{})) {
                ++pressed;
                EXPECT_GT(std::abs(ZAngle(fresh[i]->transform()) - before[i]), 0.5f) << balls[k];
            }
        EXPECT_EQ(pressed, 1u) << "the press on " << balls[k] << " reaches the container it lies in";
    }
}

TEST_P(ContainerPress, APressOnTheEmptyBackgroundTurnsNothing) {
    engine::GameObject* level = Build();
    ASSERT_TRUE(level);
    engine::Camera* cam = engine::Camera::main();
    auto* events = app_->engine().FindSystem<engine::EventSystem>();
    ASSERT_TRUE(cam && events);
    // Points where a finger meets no control and no piece (a drag-pad level
    // has none: its pad is the background).
    std::vector<engine::Vector3> empty;
    for (int gx = 0; gx < 10; ++gx)
        for (int gy = 0; gy < 10; ++gy) {
            engine::Vector3 v{0.05f + 0.1f * static_cast<float>(gx), 0.05f + 0.1f * static_cast<float>(gy), 0};
            engine::Vector3 screen = cam->ViewportToScreenPoint(v);
            if (events->RaycastTop({screen.x, screen.y})) continue;
            engine::Ray r = cam->ViewportPointToRay(v);
            if (engine::Physics::PointerRaycast(r.origin, r.direction)) continue;
            empty.push_back(v);
        }
    if (Containers(level).empty()) return;
    ASSERT_FALSE(empty.empty()) << "the camera leaves some background around the level";
    for (size_t n : {size_t{0}, empty.size() / 2, empty.size() - 1}) {
        level = Build();
        std::vector<float> before = Angles(level);
        Json drag = DragFrom(empty[n]);
        EXPECT_EQ(drag["hit"], nullptr);
        auto containers = Containers(level);
        for (size_t i = 0; i < containers.size(); ++i) {
            EXPECT_TRUE(containers[i]->lastPos == engine::Vector3{}) << containers[i]->gameObject()->Path();
            EXPECT_EQ(ZAngle(containers[i]->transform()), before[i])
                << "a press at " << empty[n].x << ", " << empty[n].y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ContainerPress, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return levelcheck::ShortName(info.param.level) + (info.param.skin ? "_" + std::to_string(info.param.skin) : "");
});

}  // namespace
