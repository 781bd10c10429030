// GameManager: the level controller and the start-up point of the game. It
// brings the managers up in a fixed order when created, judges the running
// level at every physics step (the pieces write TargetCupsAmount and
// LevelFailed from their contact callbacks, so a change is judged at the next
// step), and holds the references to every screen of the main scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "core/MonoSingleton.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class GameManager : public MonoSingleton<GameManager> {
    CUPDROP_COMPONENT(GameManager)
public:
    static void Reflect(engine::TypeBuilder<GameManager>& t);

    // Scene-assigned; nothing reads it (the sequence is reached through SceneMangment::Instance()).
    engine::Ref<engine::Component> sceneMangment;
    engine::Ref<engine::GameObject> LvlCompletedMenu;
    engine::Ref<engine::GameObject> LevelFailedMenu;
    engine::Ref<engine::Transform> settingPanel;
    engine::Ref<engine::GameObject> Obj_shopUI;
    engine::Ref<engine::GameObject> Obj_gachaUI;
    engine::Ref<engine::GameObject> Obj_RewardUI;
    engine::Ref<engine::GameObject> Obj_top;
    engine::Ref<engine::GameObject> Obj_luckySkinUI;
    engine::Ref<engine::GameObject> Obj_skinShopUI;
    engine::Ref<engine::Transform> Trans_lvParent;
    engine::Ref<engine::GameObject> Obj_keyEffect;
    engine::Ref<engine::GameObject> Obj_hintMessage;
    engine::Ref<engine::GameObject> Obj_RateUI;
    engine::Ref<engine::GameObject> Obj_guideUI;
    engine::Ref<engine::GameObject> Obj_AgeTipUI;
    engine::Ref<engine::Button> Btn_Rate;
    engine::Ref<engine::Button> Btn_More;
    engine::Ref<engine::Button> btn_skip;
    engine::Ref<engine::Button> btn_shop;
    engine::Ref<engine::Text> txt_skins;
    engine::AudioClip LevelCompletedSound;
    engine::AudioClip LevelFailedSound;
    engine::AudioClip Level_GetKey;
    engine::Ref<engine::GameObject> ConfettiFX;
    // 0 stops all rotation.
    float rotateParam = 0;
    bool LevelFailed = false;
    // The loss has been handled (feedback played, failed screen scheduled).
    bool LevelFailedIndex = false;
    // Ball entries counted by the cups this run; only ever grows during a run.
    int32_t TargetCupsAmount = 0;
    bool LevelCompleted = false;
    bool isShow = false;
    std::vector<AwardAdType> awardScenes;
    // The pending result sequence (won or failed); empty when none.
    engine::CoroutineHandle tempCor;
    bool gachaShowed = false;
    float skipTime = 0;
    engine::Rect safeArea;

    const engine::Rect& SafeArea() const { return safeArea; }
    void SetSafeArea(const engine::Rect& r) { safeArea = r; }

    void Start() override;
    void FixedUpdate() override;

    void PlayKeyVoice();
    void PlayerKeyEffect();
    engine::Coroutine playKeyEffectDelay();
    engine::Coroutine waitShowPanel();
    engine::Coroutine ShowFailedMenu();
    void BtnEvent_LevelFailContinute();
    void BtnEvent_LevelCompletedContinute();
    void ChangeTopPosition(engine::GameObject* obj);
    // The shift itself, for a top-bar element woken where no level controller
    // exists (a display tested on its own): the same log pair and the same move.
    static void ShiftTopElement(engine::GameObject* obj, engine::Rect& safeArea);
    void FixCamera();
    void ShowResultPanel();

    // After a level: the bonus draw, skip, shop, settings, more games, rating.
    void ShowPanel();
    bool CheckScene(AwardAdType adType);
    void skipLevel();
    void Skip_Init();
    void SkipAwardVideoCallBack(const std::string& state);
    void ShowShop();
    void showSetting();
    void BtnEvnt_More();
    void BtnEvent_RateOnClick();

    // Where a lost ball left the level flashes (clamped into the screen, for a
    // ball thrown off its edge), so the player sees what lost it. Once a run.
    void ShowLossPoint(const engine::Vector3& world);
    void ClearLossPoint() { lossShown_ = false; }
    static inline constexpr const char* kLossFlashName = "LossFlash";

    // A level start with a named template (an asset name such as
    // "levels/sample1") through the level sequence; the level's root, or null.
    engine::GameObject* BuildSampleLevel(const std::string& templateName);
    static inline const std::vector<std::string> kSampleLevels = {"levels/sample1", "levels/sample2",
                                                                  "levels/sample3"};

private:
    bool OpenBonusScreen(AwardAdType pick);
    void PlaceConfettiAtCups();
    bool lossShown_ = false;
    void SkipNow();
};
