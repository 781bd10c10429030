#include "level/GameManager.h"

#include <functional>

#include <spdlog/spdlog.h>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "core/ResourceUI.h"
#include "core/Scheduler.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/platform/sdl/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "level/BackgroundColor.h"
#include "level/SceneMangment.h"
#include "level/TargetCupManager.h"
#include "progress/PlayerData.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/PurchaserManager.h"

namespace {

// The level labels are always in Chinese, whatever the device language.
std::string LevelLabel(int number) { return CommonFunction::GetConstString(1, EAppLanguage::Chinese) + std::to_string(number); }

bool VibrationOn() { return engine::PreferencesStore::Instance().GetInt("vib") == 0; }

int CurLevel() {
    PlayerData* data = PlayerData::Instance();
    return data ? data->GetCurLevel() : 0;
}

void SetActive(const engine::Ref<engine::GameObject>& obj, bool value) {
    if (engine::GameObject* g = obj.Get()) g->SetActive(value);
}

void WireButton(engine::GameObject* root, const char* path, GameManager* gm, void (GameManager::*handler)()) {
    if (!root) return;
    if (engine::GameObject* g = root->FindByRelativePath(path))
        if (auto* button = g->GetComponent<engine::Button>()) button->onClick.Add(gm, handler);
}

}  // namespace

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("sceneMangment", &GameManager::sceneMangment)
        .Field("LvlCompletedMenu", &GameManager::LvlCompletedMenu)
        .Field("LevelFailedMenu", &GameManager::LevelFailedMenu)
        .Field("settingPanel", &GameManager::settingPanel)
        .Field("Obj_shopUI", &GameManager::Obj_shopUI)
        .Field("Obj_gachaUI", &GameManager::Obj_gachaUI)
        .Field("Obj_RewardUI", &GameManager::Obj_RewardUI)
        .Field("Obj_top", &GameManager::Obj_top)
        .Field("Obj_luckySkinUI", &GameManager::Obj_luckySkinUI)
        .Field("Obj_skinShopUI", &GameManager::Obj_skinShopUI)
        .Field("Trans_lvParent", &GameManager::Trans_lvParent)
        .Field("Obj_keyEffect", &GameManager::Obj_keyEffect)
        .Field("Obj_hintMessage", &GameManager::Obj_hintMessage)
        .Field("Obj_RateUI", &GameManager::Obj_RateUI)
        .Field("Obj_guideUI", &GameManager::Obj_guideUI)
        .Field("Obj_AgeTipUI", &GameManager::Obj_AgeTipUI)
        .Field("Btn_Rate", &GameManager::Btn_Rate)
        .Field("Btn_More", &GameManager::Btn_More)
        .Field("btn_skip", &GameManager::btn_skip)
        .Field("btn_shop", &GameManager::btn_shop)
        .Field("txt_skins", &GameManager::txt_skins)
        .Field("LevelCompletedSound", &GameManager::LevelCompletedSound)
        .Field("LevelFailedSound", &GameManager::LevelFailedSound)
        .Field("Level_GetKey", &GameManager::Level_GetKey)
        .Field("ConfettiFX", &GameManager::ConfettiFX)
        .Field("rotateParam", &GameManager::rotateParam)
        .Field("LevelFailed", &GameManager::LevelFailed)
        .Field("LevelFailedIndex", &GameManager::LevelFailedIndex)
        .Field("TargetCupsAmount", &GameManager::TargetCupsAmount)
        .Field("LevelCompleted", &GameManager::LevelCompleted)
        .Field("isShow", &GameManager::isShow)
        .Field("awardScenes", &GameManager::awardScenes)
        .Field("gachaShowed", &GameManager::gachaShowed)
        .Field("skipTime", &GameManager::skipTime);
}

// Start-up: the managers come up before the first level is built, and the
// level exists before the buttons are laid out. It runs at Start rather than
// at creation: a scene wakes its objects one after another, and the lookups
// here (the level parent, the coin and key display) must see the whole scene
// awake, or the singletons would make second copies of what is still asleep.
void GameManager::Start() {
    ConfigManager::Instance().LoadConfig();
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->Initialize();
    if (GameADManager* ads = GameADManager::instance()) ads->Initialize();
    PurchaserManager::instance().Initialize();
    if (PlayerData* data = PlayerData::Instance()) data->LoadData();
    // TODO(shop): ShopUI::Instance()->Init();
    if (SceneMangment* levels = SceneMangment::Instance()) levels->StartLv(false);
    InlandSdkTools* sdk = InlandSdkTools::instance();
    if (sdk) sdk->CustomEvent("key_gameAwake");
    // TODO(post-level choice): GameADManager::instance()->eventAwardVideoCallBack.Add(this, &GameManager::SkipAwardVideoCallBack);
    if (engine::Button* rate = Btn_Rate.Get()) {
        bool show = sdk && sdk->ShowState("showMarket") &&
                    engine::PreferencesStore::Instance().GetInt("MarkerCallBack") == 0;
        rate->gameObject()->SetActive(show);
        // TODO(post-level choice): rate->onClick.Add(this, &GameManager::BtnEvent_RateOnClick);
    }
    if (engine::Button* more = Btn_More.Get()) {
        more->gameObject()->SetActive(sdk && sdk->GetChannelName() == "oppo");
        // TODO(post-level choice): more->onClick.Add(this, &GameManager::BtnEvnt_More);
    }
    awardScenes.push_back(AwardAdType::luckyGift);
    awardScenes.push_back(AwardAdType::freeSkin);
    awardScenes.push_back(AwardAdType::skinShop);
    // TODO(post-level choice): btn_skip->onClick.Add(this, &GameManager::skipLevel);
    // TODO(post-level choice): btn_shop->onClick.Add(this, &GameManager::ShowShop);
    if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(true);
    ChangeTopPosition(Obj_top.Get());
    if (engine::Button* skip = btn_skip.Get()) ChangeTopPosition(skip->gameObject());
    if (CurLevel() != 0) SetActive(Obj_guideUI, false);

    // Scene files carry no click wiring, so the result screens' buttons are joined here.
    WireButton(LevelFailedMenu.Get(), "Panel/btn_retry", this, &GameManager::BtnEvent_LevelFailContinute);
    // TODO(level-complete screen): its own buttons replace this continue button.
    WireButton(LvlCompletedMenu.Get(), "Panel/btn_next", this, &GameManager::BtnEvent_LevelCompletedContinute);
}

void GameManager::FixedUpdate() {
    Scheduler::Instance().Update();
    if (engine::Input::GetKeyDown_Escape())
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->ExitSDK();

    if (!LevelFailed) {
        int balls = scene()->CountWithTag("Ball");
        if (balls == TargetCupsAmount && !LevelCompleted) {
            if (SoundOn()) PlayOnce(*this, LevelCompletedSound);
            if (!tempCor) {
                SetActive(ConfettiFX, true);
                tempCor = StartCoroutine(waitShowPanel());
            }
            LevelCompleted = true;
        }
        if (!LevelFailed) return;
    }
    if (LevelFailedIndex) return;
    if (VibrationOn()) engine::DeviceServices::Instance().Vibrate();
    if (SoundOn()) PlayOnce(*this, LevelFailedSound);
    if (!tempCor) tempCor = StartCoroutine(ShowFailedMenu());
    LevelFailedIndex = true;
}

engine::Coroutine GameManager::waitShowPanel() {
    co_await engine::WaitForSeconds(1.5f);
    ShowResultPanel();
    // The sequence ends here; clearing the handle is all that stopping it takes.
    tempCor = {};
}

// TODO(post-level choice): the level-complete screen or the chest room; for
// now the level-complete menu.
void GameManager::ShowResultPanel() {
    if (engine::GameObject* menu = LvlCompletedMenu.Get())
        if (engine::GameObject* label = menu->FindByRelativePath("Panel/txt_level"))
            if (auto* text = label->GetComponent<engine::Text>()) text->SetText(LevelLabel(CurLevel() + 1));
    SetActive(LvlCompletedMenu, true);
}

engine::Coroutine GameManager::ShowFailedMenu() {
    engine::PreferencesStore::Instance().SetInt("levelFail", CurLevel() + 1);
    co_await engine::WaitForSeconds(0.1f);
    int level = CurLevel() + 1;
    SceneMangment* levels = SceneMangment::Instance();
    if (levels)
        if (engine::Text* text = levels->LevelFail.Get()) text->SetText(LevelLabel(level));
    SetActive(LevelFailedMenu, true);
    tempCor = {};
    if (levels && CurLevel() < static_cast<int>(levels->LevelList.size()))
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->LevelFail(level, false);
}

void GameManager::PlayKeyVoice() { PlayOnce(*this, Level_GetKey); }

void GameManager::PlayerKeyEffect() { StartCoroutine(playKeyEffectDelay()); }

engine::Coroutine GameManager::playKeyEffectDelay() {
    engine::GameObject* effect = Obj_keyEffect.Get();
    if (!effect) co_return;
    if (engine::GameObject* key = scene()->FindWithTag("Key")) effect->transform()->SetPosition(key->transform()->position());
    effect->SetActive(true);
    co_await engine::WaitForSeconds(1.0f);
    if (engine::GameObject* still = Obj_keyEffect.Get()) still->SetActive(false);
}

void GameManager::BtnEvent_LevelFailContinute() {
    if (GameADManager* ads = GameADManager::instance()) ads->ShowInterstitialVideoAd(InterstitialVideoAdType::restarGame);
    SceneMangment* levels = SceneMangment::Instance();
    if (levels) levels->needPlayDefaultVideo = false;
    LevelFailed = false;
    LevelFailedIndex = false;
    SetActive(LevelFailedMenu, false);
    SetActive(ConfettiFX, false);
    if (levels) levels->ReloadLevel(false);
}

void GameManager::BtnEvent_LevelCompletedContinute() {
    SetActive(ConfettiFX, false);
    SetActive(LvlCompletedMenu, false);
    // TODO(level-complete screen): the counter is advanced there; until then here.
    if (PlayerData* data = PlayerData::Instance()) data->SetLevelData(data->GetCurLevel() + 1);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
    tempCor = {};
}

void GameManager::ChangeTopPosition(engine::GameObject* obj) {
    safeArea = engine::Screen::safeArea();
    spdlog::info("安全区域：(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", safeArea.x, safeArea.y, safeArea.width,
                 safeArea.height);
    spdlog::info("屏幕范围{}", engine::Screen::height());
    if (!obj) return;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(obj->transform())) {
        engine::Vector2 p = rect->anchoredPosition();
        rect->SetAnchoredPosition(engine::Vector2{p.x, p.y - 20});
    }
}

void GameManager::FixCamera() {
    engine::Camera* cam = scene()->FindObjectOfType<engine::Camera>();
    if (!cam) return;
    safeArea = engine::Screen::safeArea();
    float w = static_cast<float>(engine::Screen::width());
    float h = static_cast<float>(engine::Screen::height());
    if (w > 0 && h / w >= 2.0f) cam->fieldOfView = 110;
}

engine::GameObject* GameManager::BuildSampleLevel(const std::string& templateName) {
    SceneMangment* levels = SceneMangment::Instance();
    return levels ? levels->StartNamed(templateName) : nullptr;
}
