// The skins of the shop table on the real game: every skin has a model and a
// picture, plays exactly like the level's own container or ball, and a
// designed level is still won with skins equipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "config/ConfigManager.h"
#include "core/ResourceManager.h"
#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Log.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DeviceServices.h"
#include "engine/render/Bitmap.h"
#include "engine/render/MeshRenderer.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"
#include "progress/PlayerData.h"
#include "sdk/SdkRecorder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::GameObject;
using engine::Vector3;

namespace {

const fs::path kAssets = CUPDROP_ASSET_DIR;
const char* const kLevel = "levels/level01";

// What a piece of a level plays like: every object of the subtree that carries
// more than its look (bodies, colliders, behaviours), with its name, tag, pose
// relative to the root and every field of those components. Meshes and
// materials are left out: they are what skins change.
Json Gameplay(const GameObject& root) {
    const engine::Matrix4x4 toRoot = root.transform()->worldToLocalMatrix();
    Json out = Json::array();
    std::vector<const GameObject*> todo{&root};
    while (!todo.empty()) {
        const GameObject* g = todo.back();
        todo.pop_back();
        for (size_t i = g->childCount(); i-- > 0;) todo.push_back(g->child(i));
        Json comps = Json::array();
        for (size_t i = 0; i < g->componentCount(); ++i) {
            const engine::Component& c = *g->componentAt(i);
            std::string type = c.TypeName();
            if (type == "Transform" || type == "MeshFilter" || type == "MeshRenderer") continue;
            comps.push_back(engine::DumpComponent(c));
        }
        if (comps.empty() && g != &root) continue;
        const engine::Matrix4x4 m = toRoot * g->transform()->localToWorldMatrix();
        auto rounded = [](const Vector3& v) {
            auto r = [](float f) { return std::round(f * 1e4) / 1e4 + 0.0; };  // + 0.0: no "-0"
            return Json::array({r(v.x), r(v.y), r(v.z)});
        };
        Vector3 origin = m.MultiplyPoint({0, 0, 0});
        out.push_back({{"name", g == &root ? std::string("<root>") : g->name()},
                       {"tag", g->tag()},
                       {"position", rounded(origin)},
                       {"axes", Json::array({rounded(m.MultiplyPoint({1, 0, 0}) - origin),
                                             rounded(m.MultiplyPoint({0, 1, 0}) - origin),
                                             rounded(m.MultiplyPoint({0, 0, 1}) - origin)})},
                       {"components", std::move(comps)}});
    }
    return out;
}

template <class Behaviour>
const GameObject* FirstWith(const GameObject& root) {
    auto found = root.GetComponentsInChildren<Behaviour>(true);
    return found.empty() ? nullptr : found.front()->gameObject();
}

std::vector<std::string> SolutionLines(const std::string& level) {
    fs::path file = kAssets / "levels" / "solutions" / (fs::path(level).filename().string() + ".txt");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

class SkinGame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init(true);
        char tmpl[] = "/tmp/cupdrop-skins-XXXXXX";
        root_ = mkdtemp(tmpl);
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (root_ / "data").string();
        o.assetDir = kAssets.string();
        engine::DeviceServices::Instance().Reset();
        SdkRecorder::Instance().Reset();
        // The UI manager lives for the process: screens an earlier game left open
        // would keep the container from turning in this one.
        UIManager& ui = UIManager::Instance();
        for (std::string name : std::vector<std::string>(ui.showingViews())) ui.CloseUI(name);
        app_ = std::make_unique<GameApp>(o);
        ASSERT_TRUE(app_->Setup());
        driver_ = app_->MakeDriver();
        Run("frames 1");
        ASSERT_TRUE(ConfigManager::Instance().ShopData) << "the shop table did not load";
        resources_ = ResourceManager::Instance();
        ASSERT_TRUE(resources_);
    }
    void TearDown() override {
        driver_.reset();
        app_.reset();
        fs::remove_all(root_);
    }

    Json Run(const std::string& line) {
        std::istringstream in(line + "\n");
        std::ostringstream out;
        driver_->Run(in, out);
        Json answer = Json::parse(out.str());
        EXPECT_TRUE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
        return answer;
    }

    std::vector<std::shared_ptr<Assets::Config::ShopData>> Skins(uint32_t type) {
        std::vector<std::shared_ptr<Assets::Config::ShopData>> out;
        for (const auto& r : ConfigManager::Instance().ShopData->GetDataList())
            if (r->Type == type) out.push_back(r);
        return out;
    }

    // The designed level's own template (not a copy in play).
    const GameObject& LevelTemplate() {
        if (!levelTemplate_) {
            engine::PrefabLoader loader(kAssets);
            levelTemplate_ = loader.LoadPrefab(app_->engine().templates(), kLevel);
        }
        return *levelTemplate_;
    }

    // The level built with these skins equipped.
    GameObject* StartWithSkins(uint32_t character, uint32_t pin) {
        Run("pref set " + std::string(PlayerData::key_curPlayerSkin) + " int " + std::to_string(character));
        Run("pref set " + std::string(PlayerData::key_curPinSkin) + " int " + std::to_string(pin));
        Run("frames 1");
        Run(std::string("level ") + kLevel);
        return app_->engine().scene().Find("LevelParent")->child(0);
    }

    fs::path root_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
    ResourceManager* resources_ = nullptr;
    GameObject* levelTemplate_ = nullptr;
};

TEST_F(SkinGame, EverySkinOfTheShopHasAModelAndAPictureThatLoad) {
    auto characters = Skins(1), pins = Skins(2);
    ASSERT_FALSE(characters.empty());
    ASSERT_FALSE(pins.empty());
    characters.insert(characters.end(), pins.begin(), pins.end());
    for (const auto& skin : characters) {
        SCOPED_TRACE(skin->Model);
        auto model = resources_->LoadModel(skin->Model);
        ASSERT_TRUE(model && model->root.Get());
        // A headless game never draws, so a texture that is not there would go unseen.
        for (auto* r : model->root.Get()->GetComponentsInChildren<engine::MeshRenderer>(true))
            for (const auto& m : r->materials)
                if (m && !m->texture.empty()) {
                    EXPECT_TRUE(fs::exists(kAssets / m->texture)) << m->texture;
                }

        auto sprite = resources_->LoadSkin(skin->Icon);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->pixelSize.x, sprite->pixelSize.y) << "shop pictures are square";
        EXPECT_GE(sprite->pixelSize.x, 128);
        // The model in the middle, nothing in the corners.
        auto picture = engine::Bitmap::Load((kAssets / sprite->texture).string());
        ASSERT_TRUE(picture);
        const int w = picture->width, h = picture->height;
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(picture->Pixel(x, y)[3], 0) << "corner " << x << "," << y;
        EXPECT_EQ(picture->Pixel(w / 2, h / 2)[3], 255);
    }
}

TEST_F(SkinGame, ContainerSkinsKeepTheLevelContainersBodiesCollidersAndBehaviour) {
    const GameObject* container = FirstWith<BucketsManager>(LevelTemplate());
    ASSERT_TRUE(container);
    const Json expected = Gameplay(*container);
    for (const auto& skin : Skins(1)) {
        auto model = resources_->LoadModel(skin->Model);
        ASSERT_TRUE(model && model->root.Get()) << skin->Model;
        EXPECT_EQ(Gameplay(*model->root.Get()).dump(1), expected.dump(1)) << skin->Model;
    }
}

TEST_F(SkinGame, PinSkinsKeepTheBallsRadiusMassAndTag) {
    const GameObject* ball = FirstWith<BallsController>(LevelTemplate());
    ASSERT_TRUE(ball);
    const Json expected = Gameplay(*ball);
    for (const auto& skin : Skins(2)) {
        auto model = resources_->LoadModel(skin->Model);
        ASSERT_TRUE(model && model->root.Get()) << skin->Model;
        const GameObject& root = *model->root.Get();
        EXPECT_EQ(root.tag(), "Ball") << skin->Model;
        Json got = Gameplay(root);
        EXPECT_EQ(got.dump(1), expected.dump(1)) << skin->Model;
        // Spelled out too, since a level's balls could change along with the skins.
        for (const auto& c : got[0]["components"]) {
            if (c["type"] == "SphereCollider") {
                EXPECT_FLOAT_EQ(c["radius"].get<float>(), 0.22f) << skin->Model;
            }
            if (c["type"] == "Rigidbody") {
                EXPECT_FLOAT_EQ(c["mass"].get<float>(), 1.0f) << skin->Model;
            }
        }
    }
}

// Balls roll inside the container and pour over its rims, in the plane |z| <= 0.22.
// Decorations may lie on the front of the walls and the bottom, or behind that
// plane; none may cover the inside, where the balls are, or reach out to the side
// far enough to lie over a neighbouring piece.
TEST_F(SkinGame, ContainerDecorationsStayOutOfTheBallsWay) {
    constexpr float kBallPlane = 0.24f;   // ball radius and a little
    constexpr float kInsideX = 0.98f;     // the inner faces of the walls are at +-1.0
    constexpr float kInsideFloor = -0.78f;  // the top of the bottom is at -0.8
    constexpr float kReach = 1.25f;         // the outer faces are at +-1.2
    for (const auto& skin : Skins(1)) {
        auto model = resources_->LoadModel(skin->Model);
        ASSERT_TRUE(model && model->root.Get()) << skin->Model;
        const GameObject& root = *model->root.Get();
        const engine::Matrix4x4 toRoot = root.transform()->worldToLocalMatrix();
        int checked = 0;
        for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            if (r->gameObject()->GetComponent<engine::Collider>()) continue;  // the level's own walls
            const engine::Mesh* mesh = r->meshFilter() ? r->meshFilter()->mesh() : nullptr;
            ASSERT_TRUE(mesh) << skin->Model << " " << r->gameObject()->Path();
            const engine::Matrix4x4 m = toRoot * r->transform()->localToWorldMatrix();
            bool reported = false;
            for (const Vector3& local : mesh->positions) {
                Vector3 p = m.MultiplyPoint(local);
                ++checked;
                bool beside = std::abs(p.x) > kReach;
                bool inWay = p.z < kBallPlane && ((std::abs(p.x) < kInsideX && p.y > kInsideFloor) || p.y > 1.02f);
                if ((beside || inWay) && !reported) {
                    ADD_FAILURE() << skin->Model << ": " << r->gameObject()->Path() << " reaches (" << p.x << ", "
                                  << p.y << ", " << p.z << ")";
                    reported = true;
                }
            }
        }
        EXPECT_GT(checked, 0) << skin->Model << " has no decoration at all";
    }
}

struct Equipped {
    uint32_t character;
    uint32_t pin;
};
void PrintTo(const Equipped& e, std::ostream* os) { *os << e.character << "+" << e.pin; }

class SkinnedLevel : public SkinGame, public ::testing::WithParamInterface<Equipped> {};

TEST_P(SkinnedLevel, IsWonByItsRecordedSolution) {
    const Equipped skins = GetParam();
    auto characterModel = resources_->LoadModel(ConfigManager::Instance().ShopData->GetData(skins.character)->Model);
    auto pinModel = resources_->LoadModel(ConfigManager::Instance().ShopData->GetData(skins.pin)->Model);
    ASSERT_TRUE(characterModel && pinModel);

    GameObject* level = StartWithSkins(skins.character, skins.pin);
    ASSERT_TRUE(level);
    // The skins are in play: the container and every ball are copies of the models.
    auto containers = level->GetComponentsInChildren<BucketsManager>();
    ASSERT_EQ(containers.size(), 1u);
    GameObject* container = containers.front()->gameObject();
    EXPECT_EQ(engine::DumpObject(*container, true)["children"].size(),
              engine::DumpObject(*characterModel->root.Get(), true)["children"].size());
    EXPECT_TRUE(container->FindByRelativePath("Look")) << "the level's own container is still there";
    auto balls = level->GetComponentsInChildren<BallsController>();
    ASSERT_EQ(balls.size(), LevelTemplate().GetComponentsInChildren<BallsController>(true).size());
    const auto& pinMaterial = *pinModel->root.Get()->GetComponent<engine::MeshRenderer>()->materials.front();
    for (auto* b : balls) EXPECT_EQ(*b->gameObject()->GetComponent<engine::MeshRenderer>()->materials.front(), pinMaterial);

    const std::string press = container->FindByRelativePath("Bottom")->Path();
    std::vector<std::string> lines = SolutionLines(kLevel);
    ASSERT_FALSE(lines.empty());
    for (std::string line : lines) {
        for (size_t at; (at = line.find("{press}")) != std::string::npos;) line.replace(at, 7, press);
        Run(line);
    }
    Json state = Run("state");
    EXPECT_EQ(state["completed"], true) << state.dump();
    EXPECT_EQ(state["failed"], false);
    EXPECT_EQ(state["cupEntries"].get<size_t>(), balls.size());
}

// Every character skin and every pin skin once, the first pair being a new player's.
INSTANTIATE_TEST_SUITE_P(Shop, SkinnedLevel,
                         ::testing::Values(Equipped{1001, 2001}, Equipped{1002, 2002}, Equipped{1003, 2003},
                                           Equipped{1004, 2004}, Equipped{1005, 2005}, Equipped{1006, 2006},
                                           Equipped{1007, 2007}, Equipped{1008, 2008}, Equipped{1009, 2009},
                                           Equipped{1010, 2010}, Equipped{1011, 2011}, Equipped{1012, 2012}),
                         [](const auto& info) {
                             return std::to_string(info.param.character) + "_" + std::to_string(info.param.pin);
                         });

TEST_F(SkinGame, AMissingModelIsLoggedAndTheLevelKeepsItsOwnContainer) {
    auto skin = ConfigManager::Instance().ShopData->GetData(1002);
    ASSERT_TRUE(skin);
    // The shared table, as a bad edit of it would leave it; put back for the tests that follow.
    struct Restore {
        std::shared_ptr<Assets::Config::ShopData> record;
        std::string model;
        ~Restore() { record->Model = model; }
    } restore{skin, skin->Model};
    skin->Model = "char_nowhere";
    engine::Log::ClearCaptured();
    GameObject* level = StartWithSkins(1002, 2004);
    ASSERT_TRUE(level);

    int lines = 0;
    for (const std::string& line : engine::Log::TakeCaptured())
        lines += line.find("prefab/Model/char_nowhere asset == null pls check the path") != std::string::npos;
    EXPECT_EQ(lines, 2) << "logged by the load and by the category";

    const GameObject* own = FirstWith<BucketsManager>(LevelTemplate());
    auto containers = level->GetComponentsInChildren<BucketsManager>();
    ASSERT_EQ(containers.size(), 1u);
    GameObject* container = containers.front()->gameObject();
    EXPECT_FALSE(container->FindByRelativePath("Look"));
    EXPECT_EQ(Gameplay(*container).dump(), Gameplay(*own).dump());
    const auto& ownLook = *own->FindByRelativePath("Bottom")->GetComponent<engine::MeshRenderer>()->materials.front();
    EXPECT_EQ(*container->FindByRelativePath("Bottom")->GetComponent<engine::MeshRenderer>()->materials.front(), ownLook);

    // The pin skin is applied all the same.
    auto pin = resources_->LoadModel(ConfigManager::Instance().ShopData->GetData(2004)->Model);
    ASSERT_TRUE(pin);
    for (auto* b : level->GetComponentsInChildren<BallsController>())
        EXPECT_EQ(*b->gameObject()->GetComponent<engine::MeshRenderer>()->materials.front(),
                  *pin->root.Get()->GetComponent<engine::MeshRenderer>()->materials.front());
}

}  // namespace
