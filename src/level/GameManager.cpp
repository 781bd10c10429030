/*
 * Runs play from start-up through win, failure, skipping and bonus screens to the next level.
 * Start brings up the services and the first level and joins the buttons. From then on FixedUpdate
 * polls the ball count and the failure flag, and starts a delayed coroutine that opens the
 * matching result screen. tempCor holds that coroutine; while it is set, no second one starts and
 * the skip and shop buttons do nothing. LevelCompleted and LevelFailedIndex keep an outcome from
 * being handled again at the next step. The way onward is SceneMangment's NextLevel or
 * ReloadLevel.
 */
#include "level/GameManager.h"

#include <algorithm>
#include <functional>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "core/ResourceUI.h"
#include "core/Scheduler.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/BackgroundColor.h"
#include "level/LevelCamera.h"
#include "level/SceneMangment.h"
#include "level/TargetCupManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "progress/PlayerData.h"
#include "screens/LevelCompletedUI.h"
#include "screens/LuckySkinUI.h"
#include "screens/ScreenParts.h"
#include "screens/ShopUI.h"
#include "screens/SkinShopUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/PurchaserManager.h"
#include "sdk/RemoteConfig.h"

namespace {

// The level labels are always in Chinese, whatever the device language.
std::string FailedLevelLabel(int number) { return CommonFunction::ScreenText(1) + std::to_string(number); }

// Zero means on, so the stored value acts as an off switch.
bool VibrationOn() { return engine::PreferencesStore::Instance().GetInt("vib") == 0; }

// Counts from 0, which is why labels and failure reports add 1. Without player data it is 0 as
// well.
int PlayerLevel() {
    PlayerData* data = PlayerData::Instance();
    return data ? data->GetCurLevel() : 0;
}

// An empty reference is ignored, so a scene may lack any of the panels switched through here.
void SetActive(const engine::Ref<engine::GameObject>& obj, bool value) {
    if (engine::GameObject* g = obj.Get()) g->SetActive(value);
}

// A missing root, child or Button component is passed over silently, leaving that button without a
// handler.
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
    // Saved progress is loaded before the shop is initialised and the first level is started, so
    // both begin with it in place.
    if (PlayerData* data = PlayerData::Instance()) data->LoadData();
    if (ShopUI* shop = ShopUI::Instance()) shop->Init();
    if (SceneMangment* levels = SceneMangment::Instance()) levels->StartLv(false);
    InlandSdkTools* sdk = InlandSdkTools::instance();
    if (sdk) sdk->CustomEvent("key_gameAwake");
    if (GameADManager* ads = GameADManager::instance())
        ads->eventAwardVideoCallBack.Add(this, &GameManager::SkipAwardVideoCallBack);
    if (engine::Button* rate = Btn_Rate.Get()) {
        // Offered only while the SDK's showMarket switch is on and the stored MarkerCallBack is
        // still 0; without an SDK the button stays hidden.
        bool show = sdk && sdk->ShowState("showMarket") &&
                    engine::PreferencesStore::Instance().GetInt("MarkerCallBack") == 0;
        rate->gameObject()->SetActive(show);
        rate->onClick.Add(this, &GameManager::BtnEvent_RateOnClick);
    }
    if (engine::Button* more = Btn_More.Get()) {
        more->gameObject()->SetActive(sdk && sdk->GetChannelName() == "oppo");
        more->onClick.Add(this, &GameManager::BtnEvnt_More);
    }
    // The pool ShowPanel draws from. AwardAdType::skip is not in it, since that reward belongs to
    // the skip button.
    awardScenes.push_back(AwardAdType::luckyGift);
    awardScenes.push_back(AwardAdType::freeSkin);
    awardScenes.push_back(AwardAdType::skinShop);
    if (engine::Button* skip = btn_skip.Get()) skip->onClick.Add(this, &GameManager::skipLevel);
    if (engine::Button* shop = btn_shop.Get()) shop->onClick.Add(this, &GameManager::ShowShop);
    if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(true);
    ChangeTopPosition(Obj_top.Get());
    if (engine::Button* skip = btn_skip.Get()) ChangeTopPosition(skip->gameObject());
    // The guide stays up only for a player still on level index 0.
    if (PlayerLevel() != 0) SetActive(Obj_guideUI, false);

    // Scene files carry no click wiring, so the result screens' buttons are joined here.
    WireButton(LevelFailedMenu.Get(), "Panel/btn_retry", this, &GameManager::BtnEvent_LevelFailContinute);
    WireButton(Obj_top.Get(), "btn_setting", this, &GameManager::showSetting);
}

void GameManager::FixedUpdate() {
    Scheduler::Instance().Update();
    if (engine::Input::GetKeyDown_Escape())
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->ExitSDK();

    if (!LevelFailed) {
        int balls = scene()->CountWithTag("Ball");
        // The match is exact: with TargetCupsAmount at 3, the level is won at the step where 3
        // objects carry the Ball tag, not at 4 or 2. LevelCompleted then stops later steps from
        // repeating the sound and the sequence.
        if (balls == TargetCupsAmount && !LevelCompleted) {
            if (SoundOn()) PlayOnce(*this, LevelCompletedSound);
            if (!tempCor) {
                PlaceConfettiAtCups();
                SetActive(ConfettiFX, true);
                tempCor = StartCoroutine(waitShowPanel());
            }
            LevelCompleted = true;
        }
        if (!LevelFailed) return;
    }
    // LevelFailed stays set while the failed screen is up, so this second flag limits the
    // vibration, sound and menu to the first step. The retry handler clears both.
    if (LevelFailedIndex) return;
    if (VibrationOn()) engine::DeviceServices::Instance().Vibrate();
    if (SoundOn()) PlayOnce(*this, LevelFailedSound);
    if (!tempCor) tempCor = StartCoroutine(ShowFailedMenu());
    LevelFailedIndex = true;
}

// The win bursts out of the cups the balls went into, so it starts in view
// whatever the level's layout; the scene's place is kept for a level without cups.
void GameManager::PlaceConfettiAtCups() {
    engine::GameObject* fx = ConfettiFX.Get();
    if (!fx) return;
    std::vector<TargetCupManager*> cups = scene()->FindObjectsOfType<TargetCupManager>();
    if (cups.empty()) return;
    // The extremes start far outside the cups' range, so the first cup sets both.
    float minX = 1e9f, maxX = -1e9f, sumY = 0, sumX = 0;
    for (TargetCupManager* cup : cups) {
        engine::Vector3 p = cup->transform()->position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        sumX += p.x;
        sumY += p.y;
    }
    const float n = static_cast<float>(cups.size());
    // A little above the rims and nearer the camera than the level.
    fx->transform()->SetPosition(engine::Vector3{sumX / n, sumY / n + 0.8f, -1.0f});
    // Half the spread of the cups plus 0.3: cups at x -1 and 1 give a radius of 1.3. A single cup
    // would give 0.3 and is raised to 0.4.
    if (auto* ps = fx->GetComponent<engine::ParticleSystem>())
        ps->emitterRadius = std::max(0.4f, (maxX - minX) / 2 + 0.3f);
}

void GameManager::ShowLossPoint(const engine::Vector3& world) {
    if (lossShown_) return;
    engine::Camera* cam = engine::Camera::main();
    engine::Canvas* canvas = engine::Canvas::RootOf(LevelFailedMenu.Get());
    // Checked before lossShown_ is set, so a call made without a camera or canvas does not use up
    // the one flash.
    if (!cam || !canvas) return;
    lossShown_ = true;
    // UI positions are screen pixels; a ball thrown off the screen flashes at its edge.
    // Kept inside the play column, clear of the banner along the bottom.
    engine::Vector3 p = cam->WorldToScreenPoint(world);
    engine::Rect area{0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    if (LevelCamera* fit = LevelCamera::Main()) {
        area = fit->PlayRegion();
        const float banner = fit->bannerReserve * canvas->scaleFactor();
        // The bottom edge rises by the banner and the height shrinks by the same amount, so the
        // top edge stays put. A reserve of 100 at scale factor 2 takes 200 pixels.
        area.y += banner;
        area.height = std::max(0.0f, area.height - banner);
    }
    const float inset = 50.0f * canvas->scaleFactor();
    // std::clamp needs its upper limit to be no lower than its lower one. In an area 80 wide
    // starting at 0 with an inset of 50, the upper limit would be 30, so the max lifts it to 50
    // and the flash sits there.
    p.x = std::clamp(p.x, area.x + inset, std::max(area.x + inset, area.x + area.width - inset));
    p.y = std::clamp(p.y, area.y + inset, std::max(area.y + inset, area.y + area.height - inset));
    engine::GameObject* flash = scene()->CreateGameObject(kLossFlashName, canvas->gameObject());
    // The size and position set below belong to a RectTransform, so the swap comes first and the
    // returned pointer is the one to use from here on.
    auto* rect = flash->ReplaceTransform<engine::RectTransform>();
    rect->SetSizeDelta({120, 120});
    rect->SetPosition({p.x, p.y, 0});
    auto* ring = flash->AddComponent<engine::Image>();
    ring->SetShape(engine::Image::Shape::Circle);
    ring->SetColor(engine::Color{1.0f, 0.23f, 0.19f, 0.85f});
    // The ring is drawn over the canvas and must not take presses meant for the buttons under it.
    ring->SetRaycastTarget(false);
    // Two quick pulses that grow and fade, then gone.
    engine::Ref<engine::GameObject> self(flash);
    rect->SetLocalScale({0.4f, 0.4f, 1});
    // Scale and fade share the same timing, two loops of 0.35 s, so the ring is gone after 0.7 s.
    engine::Tween::Scale(rect, 1.6f, 0.35f).SetEase(engine::Ease::OutQuad).SetLoops(2, engine::LoopType::Restart);
    engine::Tween::Fade(ring, 0.0f, 0.35f)
        .SetEase(engine::Ease::InQuad)
        .SetLoops(2, engine::LoopType::Restart)
        .OnKill([self] {
            if (engine::GameObject* g = self.Get()) g->scene()->Destroy(g);
        });
}

engine::Coroutine GameManager::waitShowPanel() {
    // The confetti has 1.5 s to itself. tempCor stays set meanwhile, so the player cannot skip or
    // open the shop before the result appears.
    co_await engine::WaitForSeconds(1.5f);
    ShowResultPanel();
    // The sequence ends here; clearing the handle is all that stopping it takes.
    tempCor = {};
}

// With three keys the chest room comes first; the level-complete screen
// follows it (SceneMangment::ShowResultPanelAfterGacha).
void GameManager::ShowResultPanel() {
    SetActive(Obj_top, false);
    ResourceUI* res = ResourceUI::Instance();
    if (res) res->ChangKeyRootState(false);
    if (engine::Button* skip = btn_skip.Get()) skip->gameObject()->SetActive(false);
    PlayerData* data = PlayerData::Instance();
    // Missing player data counts as too few keys and leads to the level-complete screen.
    if (!data || data->GetKeyNum() < 3) {
        SetActive(LvlCompletedMenu, true);
        if (LevelCompletedUI* panel = LevelCompletedUI::Instance()) panel->Init();
        if (res) {
            res->UpdateState();
            // The key display was switched off above; the coin label is turned on by itself so the
            // balance shows on this screen.
            if (engine::Text* coin = res->txt_coin.Get()) coin->gameObject()->SetActive(true);
        }
    } else {
        SetActive(Obj_gachaUI, true);
        gachaShowed = true;
    }
}

void GameManager::ShowPanel() {
    GameADManager* ads = GameADManager::instance();
    InlandSdkTools* sdk = InlandSdkTools::instance();
    if (ads && sdk && ads->IncludeAD() && ads->IncentiveAd()) {
        int cur = PlayerLevel();
        int32_t f = remote_config::Int(sdk, "fstAwardVideo");
        int32_t n = remote_config::Int(sdk, "awardVideo");
        // Zero is replaced by 1, which also keeps the modulo below from dividing by zero.
        if (f == 0) f = 1;
        if (n == 0) n = 1;
        spdlog::info("获取参数fst{0}, awardVideo{1}", f, n);
        spdlog::info("CurLv为{0}", cur);
        // The first bonus comes at level f and then at every n-th level: f = 3 and n = 2 give 3,
        // 5, 7. The subtraction is done in 64 bits, so an extreme remote value cannot overflow it.
        if (cur == f || (cur > f && (int64_t{cur} - f) % n == 0)) {
            spdlog::info("RandomAward");
            if (engine::Button* skip = btn_skip.Get()) skip->gameObject()->SetActive(false);
            SetActive(Obj_top, false);
            if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(false);
            // Entries whose check fails leave the draw for the rest of the run.
            std::vector<AwardAdType> kept;
            for (AwardAdType entry : awardScenes) {
                if (CheckScene(entry)) {
                    kept.push_back(entry);
                } else {
                    spdlog::info("场景：{}检查未通过", ::ToString(entry));
                }
            }
            awardScenes = std::move(kept);
            if (!awardScenes.empty()) {
                AwardAdType pick = awardScenes[static_cast<size_t>(
                    engine::Random::Range(0, static_cast<int>(awardScenes.size())))];
                // An opened bonus screen takes over the way to the next level, so NextLevel must
                // not run here too. On false, control falls through to the ordinary route.
                if (OpenBonusScreen(pick)) return;
            }
        } else {
            spdlog::info("DontRandomAward");
        }
    }
    // Reached whenever no bonus screen opened. The top bar and key display may have been hidden
    // for the draw, so they return before the level changes.
    SetActive(Obj_top, true);
    if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(true);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
}

// The bonus screens (lucky skin, skin offer) end with NextLevel themselves.
// A scene without the chosen screen goes on to the next level instead of
// leaving the player on an empty screen.
bool GameManager::OpenBonusScreen(AwardAdType pick) {
    engine::GameObject* screen =
        pick == AwardAdType::skinShop ? Obj_skinShopUI.Get() : Obj_luckySkinUI.Get();
    if (!screen) {
        spdlog::error("the bonus screen for {} is not in the scene", ::ToString(pick));
        SetActive(Obj_top, true);
        if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(true);
        return false;
    }
    screen->SetActive(true);
    if (pick == AwardAdType::skinShop) {
        if (SkinShopUI* offer = SkinShopUI::Instance()) offer->Init();
    } else if (LuckySkinUI* lucky = LuckySkinUI::Instance()) {
        // The gift and the free skin share one screen and differ only in whether the box is shown.
        lucky->Init(pick == AwardAdType::luckyGift ? LuckyType::ShowBox : LuckyType::HideBox);
    }
    return true;
}

bool GameManager::CheckScene(AwardAdType adType) {
    GameADManager* ads = GameADManager::instance();
    ConfigManager& tables = ConfigManager::Instance();
    auto unowned = [&](BuyType type) {
        return tables.GetShopDataByType(static_cast<int>(type), true).size();
    };
    switch (adType) {
        case AwardAdType::skinShop:
            // The skin offer needs at least two coin entries and one box entry from the shop
            // table, and then a reward video that is ready.
            if (unowned(BuyType::Coin) < 2 || unowned(BuyType::Box) < 1) return false;
            return ads && ads->HasAwardVideoAD(::ToString(AwardAdType::skinShop));
        case AwardAdType::freeSkin:
            if (unowned(BuyType::Box) < 1) return false;
            return ads && ads->HasAwardVideoAD(::ToString(AwardAdType::freeSkin));
        default:
            // luckyGift ends up here and passes without a condition, so it never drops out of the
            // pool and a draw has something to pick.
            return true;
    }
}

void GameManager::skipLevel() {
    // A result sequence is already under way; skipping now would change the level beneath the
    // screen about to open.
    if (tempCor) return;
    const std::string scene = ::ToString(AwardAdType::skip);
    if (!AcceptVideoPress(skipTime, scene)) return;
    if (SceneMangment* levels = SceneMangment::Instance()) levels->needPlayDefaultVideo = false;
    // With a video ready the level is skipped later, when SkipAwardVideoCallBack reports the
    // reward. Without one the player is not held up and the skip happens at once.
    if (VideoReady(scene)) {
        Skip_Init();
        return;
    }
    SkipNow();
}

void GameManager::Skip_Init() {
    if (GameADManager* ads = GameADManager::instance()) ads->PlayAwardVideo(::ToString(AwardAdType::skip));
}

void GameManager::SkipAwardVideoCallBack(const std::string& state) {
    // The event is shared by the reward scenes, so rewards for the bonus screens arrive here as
    // well and are ignored.
    if (state == ::ToString(AwardAdType::skip)) SkipNow();
}

void GameManager::SkipNow() {
    // A skipped level does not pass through the level-complete screen, so progress advances here,
    // from 4 to 5 for example, before NextLevel runs.
    if (PlayerData* data = PlayerData::Instance()) data->SetLevelData(data->GetCurLevel() + 1);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
}

void GameManager::ShowShop() {
    if (tempCor) return;
    if (ResourceUI* res = ResourceUI::Instance()) {
        res->ChangKeyRootState(false);
        if (engine::Text* coin = res->txt_coin.Get()) coin->gameObject()->SetActive(true);
    }
    SetActive(Obj_top, false);
    SetActive(Obj_shopUI, true);
    if (engine::Button* skip = btn_skip.Get()) skip->gameObject()->SetActive(false);
    InlandSdkTools* sdk = InlandSdkTools::instance();
    if (sdk) sdk->CustomEvent("openShop");
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    // openShop is sent at each opening, while this stored flag limits OpenShopPlayerCount to the
    // first one, across restarts too.
    if (prefs.GetInt("fstOpenShop") == 0) {
        prefs.SetInt("fstOpenShop", 1);
        if (sdk) sdk->CustomEvent("OpenShopPlayerCount");
    }
}

void GameManager::showSetting() {
    engine::Transform* panel = settingPanel.Get();
    bool wasShown = isShow;
    isShow = !isShow;
    // Opening slides the panel to local x 210 and closing slides it back to 0, each over one
    // second. isShow flips at the press, so another press during the slide already heads the other
    // way.
    if (panel) engine::Tween::LocalMoveX(panel, wasShown ? 0.0f : 210.0f, 1.0f);
}

void GameManager::BtnEvnt_More() {
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->LeisureGameSubject();
}

void GameManager::BtnEvent_RateOnClick() { SetActive(Obj_RateUI, true); }

engine::Coroutine GameManager::ShowFailedMenu() {
    // Stored before the wait, so the failed level's number is kept even if the coroutine is
    // stopped before the menu opens.
    engine::PreferencesStore::Instance().SetInt("levelFail", PlayerLevel() + 1);
    co_await engine::WaitForSeconds(0.1f);
    int level = PlayerLevel() + 1;
    SceneMangment* levels = SceneMangment::Instance();
    if (levels)
        if (engine::Text* text = levels->LevelFail.Get()) text->SetText(FailedLevelLabel(level));
    SetActive(LevelFailedMenu, true);
    tempCor = {};
    // Only indices inside the level list are reported: with 50 levels, 0 to 49 are sent as 1 to
    // 50, and play beyond the list sends nothing.
    if (levels && PlayerLevel() < static_cast<int>(levels->LevelList.size()))
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->LevelFail(level, false);
}

void GameManager::PlayKeyVoice() { PlayOnce(*this, Level_GetKey); }

// The handle is not kept in tempCor, so a key picked up during play blocks neither the skip button
// nor the result sequence.
void GameManager::PlayerKeyEffect() { StartCoroutine(playKeyEffectDelay()); }

engine::Coroutine GameManager::playKeyEffectDelay() {
    engine::GameObject* effect = Obj_keyEffect.Get();
    if (!effect) co_return;
    // With no object tagged Key, the effect plays wherever it was last placed.
    if (engine::GameObject* key = scene()->FindWithTag("Key")) effect->transform()->SetPosition(key->transform()->position());
    effect->SetActive(true);
    co_await engine::WaitForSeconds(1.0f);
    // Looked up again after the wait, because the effect may have been destroyed during that
    // second and the earlier pointer would dangle.
    if (engine::GameObject* still = Obj_keyEffect.Get()) still->SetActive(false);
}

void GameManager::BtnEvent_LevelFailContinute() {
    if (GameADManager* ads = GameADManager::instance()) ads->ShowInterstitialVideoAd(InterstitialVideoAdType::restarGame);
    SceneMangment* levels = SceneMangment::Instance();
    if (levels) levels->needPlayDefaultVideo = false;
    // Both flags have to go: with LevelFailed left set the win check would not run, and with
    // LevelFailedIndex left set the next failure would show nothing.
    LevelFailed = false;
    LevelFailedIndex = false;
    SetActive(LevelFailedMenu, false);
    SetActive(ConfettiFX, false);
    // A ball thrown out after the win opens the failed screen over the
    // level-complete screen. The level was won and closing that screen counts
    // it, so the retry goes on to the next level: rebuilding the won level
    // under the next level's number would leave the panel over it, or skip a level.
    engine::GameObject* completed = LvlCompletedMenu.Get();
    if (completed && completed->activeSelf()) {
        completed->SetActive(false);
        tempCor = {};
        if (levels) levels->NextLevel();
        return;
    }
    if (levels) levels->ReloadLevel(false);
}

void GameManager::BtnEvent_LevelCompletedContinute() {
    SetActive(ConfettiFX, false);
    SetActive(LvlCompletedMenu, false);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
    tempCor = {};
}

void GameManager::ChangeTopPosition(engine::GameObject* obj) { ShiftTopElement(obj, safeArea); }

// The caller's rectangle is refreshed even when obj is null. The shift is a fixed 20 units down
// from the current position, so repeated calls add up: 0, -20, -40. An object without a
// RectTransform is not moved.
void GameManager::ShiftTopElement(engine::GameObject* obj, engine::Rect& safeArea) {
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
    // Widens the view on tall screens only: 1080 x 2400 has a ratio of 2.22 and gets 110, while
    // 1080 x 1920 at 1.78 keeps its field of view. The width test guards the division.
    if (w > 0 && h / w >= 2.0f) cam->fieldOfView = 110;
}

engine::GameObject* GameManager::BuildSampleLevel(const std::string& templateName) {
    SceneMangment* levels = SceneMangment::Instance();
    return levels ? levels->StartNamed(templateName) : nullptr;
}
