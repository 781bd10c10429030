// SceneMangment: which level is played, and building it. The designed levels
// are played in order; after the last one, random picks from the same list
// that avoid the recently played ones, never the first level. Every level
// start resets the run, builds the level under the level parent, applies the
// chosen skins, keeps or removes the key, refreshes the background, shows
// the skip button after a failure and reports the level to the SDK.
//
// Lives on the main scene's "Scenes Manager"; Instance() finds it there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "level/BackgroundColor.h"

class SceneMangment : public engine::Component {
    CUPDROP_COMPONENT(SceneMangment)
public:
    static void Reflect(engine::TypeBuilder<SceneMangment>& t);

    static constexpr const char* kObjectName = "Scenes Manager";
    // The designed levels when the scene names none.
    static constexpr const char* kLevelListAsset = "levels/list.json";
    static constexpr size_t kRecentCapacity = 7;
    static constexpr int kRecentSeed = 6;

    // The component on "Scenes Manager", found at first use and then held; null without one.
    static SceneMangment* Instance();

    // Indices of recently played levels, oldest first.
    std::vector<int32_t> recentLevel;
    int32_t resultLevel = 0;
    bool isReStar = false;
    // Template asset names in playing order; index 0 is level 1.
    std::vector<std::string> LevelList;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> LevelFail;
    engine::Ref<engine::Transform> Trans_lvParent;
    engine::Ref<BackgroundColor> Obj_backgroundColor;
    bool needPlayDefaultVideo = true;
    int32_t keyLevel = 0;

    // Remote "keyLevel", 3 when unset.
    int32_t KeyLevel() const;
    uint32_t PlayerSkinId() const;
    void PlayerSkinId(uint32_t value);
    uint32_t PinSkinId() const;
    void PinSkinId(uint32_t value);

    void Awake() override;

    int32_t GetRandom();
    void StartLv(bool isFromShop = false);
    void ReloadLevel(bool isfromShop = false);
    void NextLevel();
    void ChangeModel();
    void ShowResultPanelAfterGacha();

    // A level start with a named template instead of the sequence's choice
    // (the automation driver and the level tools); the stored scene index is
    // left alone, and a retry rebuilds this template. Null when it cannot be built.
    engine::GameObject* StartNamed(const std::string& templateName);
    // The level now on screen (first child of the level parent), or null.
    engine::GameObject* CurrentLevel() const;
    const std::string& currentTemplate() const { return currentTemplate_; }

private:
    engine::GameObject* StartWith(bool isFromShop, const std::optional<std::string>& forced);
    // Copies a template under the level parent; null (logged) when it cannot load.
    engine::GameObject* BuildLevel(const std::string& templateName);
    engine::Transform* LevelParent();
    void LoadLevelList();
    void ApplySkipButtonRule();
    void ApplyKeyRule(int cur);
    void SwapModels(uint32_t skinId, bool containers);

    std::string currentTemplate_;
    std::optional<std::string> namedTemplate_;
    static inline engine::Ref<SceneMangment> m_Instance;
};
