// A headless engine with physics, tweens and a silent audio system, a main
// scene holding a GameManager, and builders for the small pieces of a level.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameRegistry.h"
#include "core/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/platform/sdl/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/DataFolder.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "level/BallsController.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "level/TargetCupManager.h"

namespace leveltest {

using namespace engine;

class LevelTest : public ::testing::Test {
public:
    void SetUp() override {
        RegisterGameTypes();
        Random::InitState(7);
        // A parameterised test's name has a '/' in it: one folder, not a folder in a folder
        // that TearDown would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() / ("cupdrop_level_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        PreferencesStore::Open(dir_ / "prefs.db");
        // The start-up writes the player's shop file: into this test's folder.
        DataFolder::SetOverride(dir_);
        ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
        while (UIManager::Instance().ShowingViewCount() > 0)
            UIManager::Instance().CloseUI(UIManager::Instance().showingViews().front());

        // The engine starts the clock, pointer, screen and device afresh.
        engine_ = std::make_unique<Engine>(true);
        Screen::SetSize(720, 1280);
        physics_ = engine_->AddSystem(std::make_unique<PhysicsSystem>());
        engine_->AddSystem(std::make_unique<TweenSystem>());
        audio_ = engine_->AddSystem(std::make_unique<AudioSystem>(CUPDROP_ASSET_DIR));
        physics_->SetPointerSource([](PhysicsPointerSample& s) {
            Camera* cam = Camera::main();
            if (!cam) return false;
            Vector2 p = Input::pointerPosition();
            Ray r = cam->ScreenPointToRay(Vector3{p.x, p.y, 0});
            s.held = Input::pointerDown();
            s.rayOrigin = r.origin;
            s.rayDirection = r.direction;
            return true;
        });
    }
    void TearDown() override {
        engine_.reset();
        PreferencesStore::CloseInstance();
        DataFolder::SetOverride({});
        std::filesystem::remove_all(dir_);
    }

    Scene& scene() { return engine_->scene(); }
    void Step(int n = 1) { engine_->RunPhysicsSteps(n); }
    PreferencesStore& prefs() { return PreferencesStore::Instance(); }
    // Plays asked for, the balls' knocks aside (how many there are depends on
    // how the balls bounce; knocks() counts them).
    uint64_t sounds() const { return audio_->playRequests() - knocks(); }
    uint64_t knocks() const { return audio_->PlayCount("Sound/Knock.ogg"); }

    // The main scene's own part: camera, the screens the manager shows, and
    // the manager itself (whose start-up builds a sample level when the scene
    // has a "LevelParent").
    void BuildMain(bool withLevelParent = false) {
        GameObject* cam = scene().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        Camera* camera = cam->AddComponent<Camera>();
        if (withLevelParent) {
            // As the main scene frames a level.
            cam->transform()->SetPosition({0, 4.2f, -13});
            cam->transform()->SetEulerAngles({12, 0, 0});
            camera->fieldOfView = 50;
        }
        if (withLevelParent) scene().CreateGameObject("LevelParent");
        GameObject* manager = scene().CreateInactiveGameObject(SceneMangment::kObjectName);
        levels_ = manager->AddComponent<SceneMangment>();
        levels_->LevelList = GameManager::kSampleLevels;

        confetti_ = scene().CreateInactiveGameObject("Confetti");
        completed_ = scene().CreateInactiveGameObject("LevelCompleted");
        failed_ = scene().CreateInactiveGameObject("LevelFailed");
        GameObject* panel = scene().CreateGameObject("Panel", failed_);
        failedLabel_ = scene().CreateGameObject("LevelFail", panel)->AddComponent<Text>();
        levels_->LevelFail = failedLabel_;
        manager->SetActive(true);
        keyEffect_ = scene().CreateInactiveGameObject("KeyEffect");

        GameObject* holder = scene().CreateInactiveGameObject("Game Manager");
        gm_ = holder->AddComponent<GameManager>();
        gm_->rotateParam = 1;
        gm_->ConfettiFX = confetti_;
        gm_->LvlCompletedMenu = completed_;
        gm_->LevelFailedMenu = failed_;
        gm_->Obj_keyEffect = keyEffect_;
        gm_->LevelCompletedSound = AudioClip("Sound/LevelCompleted.ogg");
        gm_->LevelFailedSound = AudioClip("Sound/LevelFailed.ogg");
        gm_->Level_GetKey = AudioClip("Sound/GetKey.ogg");
        holder->SetActive(true);
        scene().RunPendingStarts();  // the start-up, before any test builds its level
        // The staged levels keep their own containers and balls; skin tests equip skins themselves.
        levels_->PlayerSkinId(0);
        levels_->PinSkinId(0);
    }

    GameObject* Box(const std::string& name, const Vector3& at, const Vector3& size, bool trigger = false) {
        GameObject* g = scene().CreateGameObject(name);
        g->transform()->SetPosition(at);
        auto* c = g->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return g;
    }
    GameObject* Ball(const Vector3& at) {
        GameObject* g = scene().CreateGameObject("Ball" + std::to_string(++balls_));
        g->SetTag("Ball");
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>()->SetRadius(0.2f);
        g->AddComponent<Rigidbody>();
        g->AddComponent<BallsController>();
        return g;
    }
    // A counting cup: a floor with a trigger over it that the balls sit in.
    TargetCupManager* Cup(const Vector3& at, int needed) {
        Box("CupFloor", at + Vector3{0, -0.6f, 0}, {3, 0.2f, 3});
        GameObject* inside = Box("Cup", at, {3, 1, 3}, true);
        auto* cup = inside->AddComponent<TargetCupManager>();
        cup->BallsNedded = needed;
        cup->DropInCup = AudioClip("Sound/DropInCup.ogg");
        return cup;
    }
    GameObject* Boundary(const Vector3& at) {
        GameObject* g = Box("Boundery", at, {3, 1, 3}, true);
        g->SetTag("Boundery");
        return g;
    }
    // Steps until `done` holds, at most `limit` steps; the number of steps taken.
    template <class F>
    int StepUntil(F done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Step();
        }
        return limit;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    PhysicsSystem* physics_ = nullptr;
    AudioSystem* audio_ = nullptr;
    GameManager* gm_ = nullptr;
    SceneMangment* levels_ = nullptr;
    GameObject* confetti_ = nullptr;
    GameObject* completed_ = nullptr;
    GameObject* failed_ = nullptr;
    GameObject* keyEffect_ = nullptr;
    Text* failedLabel_ = nullptr;
    int balls_ = 0;
};

}  // namespace leveltest
