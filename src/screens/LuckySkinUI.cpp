/*
 * Runs the offer between two levels: a video press leads to an award, and either an award or the
 * last give-up press moves on to the next level. The caller activates the object, so OnEnable runs
 * first, and then Init sets the mode; nothing in OnEnable may rely on curType for the coming
 * visit. The drawn prize waits in tempShopData or tempBoxData until Award pays out whichever is
 * set. The handle tempCor doubles as the sign that a gift is opening. OnDisable is the common
 * exit, putting frames, buttons and coroutines back for the next visit.
 */
#include "screens/LuckySkinUI.h"

#include <fmt/format.h>

#include "config/BoxData.h"
#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "core/ResourceManager.h"
#include "core/ResourceUI.h"
#include "core/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/RemoteConfig.h"
#include "screens/ScreenParts.h"

namespace {


// The native size is taken after the texture is set because it depends on the picture. A sprite
// that can't be loaded sets an empty texture name, so the previous prize's picture name is not
// kept.
void LuckyPicture(engine::Image* img, const std::string& icon, bool nativeSize) {
    if (!img) return;
    ResourceManager* resources = ResourceManager::Instance();
    auto sprite = resources ? resources->LoadSkin(icon) : nullptr;
    img->SetSprite(sprite ? sprite->texture : std::string());
    if (nativeSize) img->SetNativeSize();
}

// The opening's rays turn slowly; six rays repeat every 60 degrees, so a
// 60-degree turn loops without a jump.
void SpinEffect(const engine::Ref<engine::GameObject>& effect, bool on) {
    engine::GameObject* g = effect.Get();
    if (!g) return;
    engine::Transform* t = g->transform();
    // A running loop is ended and the angle reset before anything starts, so repeated starts don't
    // stack and each spin begins from zero. Calling with on false therefore just stops the effect
    // upright.
    engine::Tween::KillAll(t);
    t->SetLocalEulerAngles(engine::Vector3{0, 0, 0});
    // 60 degrees in 1.5 seconds is 40 degrees a second, a full turn in 9 seconds. The linear ease
    // keeps that speed even; a curved one would slow and surge at every repeat.
    if (on)
        engine::Tween::LocalRotate(t, engine::Vector3{0, 0, -60}, 1.5f, engine::RotateMode::Beyond360)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1);
}

void LuckyEvent(const std::string& event) {
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent(event);
}

}  // namespace

// The strings are the names these members are registered under, so renaming one breaks whatever
// looks it up by the old name. The drawn prize, the fetched lists and the coroutine handles are
// run-time state and stay unregistered.
void LuckySkinUI::Reflect(engine::TypeBuilder<LuckySkinUI>& t) {
    t.Field("btn_confim", &LuckySkinUI::btn_confim)
        .Field("btn_giveUp", &LuckySkinUI::btn_giveUp)
        .Field("Obj_modelRoot", &LuckySkinUI::Obj_modelRoot)
        .Field("img_model", &LuckySkinUI::img_model)
        .Field("Obj_pinRoot", &LuckySkinUI::Obj_pinRoot)
        .Field("img_pin", &LuckySkinUI::img_pin)
        .Field("Obj_coinRoot", &LuckySkinUI::Obj_coinRoot)
        .Field("txt_coin", &LuckySkinUI::txt_coin)
        .Field("Obj_boxRoot", &LuckySkinUI::Obj_boxRoot)
        .Field("Obj_effect", &LuckySkinUI::Obj_effect)
        .Field("txt_title", &LuckySkinUI::txt_title)
        .Field("bg", &LuckySkinUI::bg)
        .Field("root", &LuckySkinUI::root)
        .Field("rawImg_bg", &LuckySkinUI::rawImg_bg)
        .Field("curType", &LuckySkinUI::curType)
        .Field("homeTimes", &LuckySkinUI::homeTimes)
        .Field("confrimTime", &LuckySkinUI::confrimTime);
}

LuckySkinUI* LuckySkinUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_luckySkinUI); }

void LuckySkinUI::Awake() {
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &LuckySkinUI::GiveUpOnClick);
    if (engine::Button* b = btn_confim.Get()) b->onClick.Add(this, &LuckySkinUI::ConfrimOnClick);
    boxDatasByType = ConfigManager::Instance().GetBoxDataByType(3);
    FadeBackdrops(0, 0, 0.1f);
    if (GameADManager* ads = GameADManager::instance()) {
        // Both handlers listen to the same event, and each acts only on its own scene key, so one
        // finished video leads to one award at most.
        ads->eventAwardVideoCallBack.Add(this, &LuckySkinUI::FreeSkinAwardVideoCallBack);
        ads->eventAwardVideoCallBack.Add(this, &LuckySkinUI::LuckyGiftAwardVideoCallBack);
    }
}

void LuckySkinUI::OnEnable() {
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    if (engine::Transform* body = root.Get()) {
        engine::Ref<LuckySkinUI> self(this);
        // The give-up delay starts only when the growth ends, so the button appears about 0.5 + 3
        // = 3.5 seconds after showing. The screen may be hidden or destroyed during the growth,
        // hence the weak self and the active check before a coroutine is started on it.
        GrowIn(body, kShowSeconds).OnComplete([self] {
            LuckySkinUI* ui = self.Get();
            if (!ui || !ui->gameObject()->activeInHierarchy()) return;
            ui->giveUpCor = ui->StartCoroutine(ui->DelayShowGiveUp());
            SetShown(ui->btn_giveUp, false);
        });
    }
    FadeBackdrops(kBgAlpha, kRawBgAlpha, kShowSeconds);
    InlandSdkTools* sdk = InlandSdkTools::instance();
    homeTimes = remote_config::Int(sdk, "freeSkinHomeTimes");
}

void LuckySkinUI::OnDisable() {
    // During shutdown the cleanup is skipped, as it would start new tweens and call other managers
    // while the application is closing.
    if (quitting_) return;
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    if (engine::Transform* body = root.Get()) ShrinkOut(body, kShowSeconds);
    FadeBackdrops(0, 0, kShowSeconds);
    // Hiding ends both sequences; the handles go with them.
    if (giveUpCor) StopCoroutine(giveUpCor);
    if (tempCor) StopCoroutine(tempCor);
    giveUpCor = {};
    // This must be emptied as well as stopped: DelayShowGiveUp reads a set tempCor as a gift still
    // opening and would keep the give-up button hidden on the next visit.
    tempCor = {};
    // The prize frames are put away here because Init in ShowBox mode shows the box without hiding
    // them; a frame left on would appear beside the closed gift.
    SetShown(Obj_modelRoot, false);
    SetShown(Obj_coinRoot, false);
    SetShown(Obj_pinRoot, false);
    SetShown(Obj_boxRoot, false);
    // A gift opening cut short would otherwise still sparkle at the next visit.
    SpinEffect(Obj_effect, false);
    SetShown(Obj_effect, false);
    // Back for the next visit after a reveal put it away.
    SetShown(btn_confim, true);
    if (ResourceUI* res = ResourceUI::Instance()) res->ChangKeyRootState(true);
    SetShown(btn_giveUp, false);
}

void LuckySkinUI::FadeBackdrops(float bgAlpha, float rawAlpha, float seconds) {
    ::FadeBackdrops(bg.Get(), rawImg_bg.Get(), bgAlpha, rawAlpha, seconds);
}

engine::Coroutine LuckySkinUI::DelayShowGiveUp() {
    co_await engine::WaitForSeconds{kGiveUpDelay};
    if (!tempCor) SetShown(btn_giveUp, true);  // not over a gift that is opening
    giveUpCor = {};
}

// HideBox draws its prize now, since the player sees it before watching. ShowBox draws nothing
// yet; DelayConfim does that once the video has paid for it.
void LuckySkinUI::Init(LuckyType luckyType) {
    curType = luckyType;
    if (luckyType == LuckyType::ShowBox) {
        LuckyEvent(fmt::format("key_btnShow_{0}", kLuckyGiftScene));
        SetShown(Obj_boxRoot, true);
        if (engine::Text* t = txt_title.Get()) t->SetText(CommonFunction::ScreenText(kLuckyGiftTitleText));
    } else if (luckyType == LuckyType::HideBox) {
        LuckyEvent(fmt::format("key_btnShow_{0}", kFreeSkinScene));
        SetShown(Obj_boxRoot, false);
        RandomSkin();
        // With every box skin owned there is no skin to give: coins instead of an empty frame.
        if (!tempShopData) RandomCoin();
        if (engine::Text* t = txt_title.Get()) t->SetText(CommonFunction::ScreenText(kFreeSkinTitleText));
    }
}

void LuckySkinUI::RandomSkin() {
    // The list is fetched again at every draw, so skins gained since the last visit drop out.
    shopDatasByType = ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box), true);
    if (shopDatasByType.empty()) {
        // Null is the signal Init checks to fall back to coins. The frames are left as they are,
        // and RandomCoin then sets them.
        tempShopData = nullptr;
        return;
    }
    // The upper bound is exclusive: three skins give an index of 0, 1 or 2. The empty case has to
    // be gone by here, as there would be no valid index.
    tempShopData = shopDatasByType[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(shopDatasByType.size())))];
    // Drawing one kind clears the other, which keeps at most one prize set for Award.
    tempBoxData = nullptr;
    // The record's own type picks the frame. Pins keep the size of their image slot, while skins
    // are shown at the picture's native size.
    const bool pin = tempShopData->Type == static_cast<uint32_t>(ShopType::Pin);
    SetShown(Obj_modelRoot, tempShopData->Type == static_cast<uint32_t>(ShopType::Skin));
    SetShown(Obj_pinRoot, pin);
    SetShown(Obj_coinRoot, false);
    if (pin)
        LuckyPicture(img_pin.Get(), tempShopData->Icon, false);
    else if (tempShopData->Type == static_cast<uint32_t>(ShopType::Skin))
        LuckyPicture(img_model.Get(), tempShopData->Icon, true);
}

// Unlike the skin list, the coin records are those read in Awake, and a draw doesn't use them up,
// so the same amount can come again.
void LuckySkinUI::RandomCoin() {
    if (boxDatasByType.empty()) {
        spdlog::error("lucky skin: the box table has no coin prize (type 3)");
        tempBoxData = nullptr;
        return;
    }
    tempBoxData = boxDatasByType[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(boxDatasByType.size())))];
    tempShopData = nullptr;
    SetShown(Obj_modelRoot, false);
    SetShown(Obj_pinRoot, false);
    SetShown(Obj_coinRoot, true);
    if (engine::Text* t = txt_coin.Get()) t->SetText(std::to_string(tempBoxData->Num));
}

void LuckySkinUI::ConfrimOnClick() {
    const std::string scene = curType != LuckyType::HideBox ? kLuckyGiftScene : kFreeSkinScene;
    // A refused press ends here without a hint. The scene key is chosen first because the press
    // check needs it.
    if (!AcceptVideoPress(confrimTime, scene)) return;
    GameADManager* ads = GameADManager::instance();
    if (ads && ads->IncludeAD() && ads->IncentiveAd()) {
        // A ready video returns straight after starting, and the award comes later through the
        // callbacks. With no ad manager, ads switched off or no video loaded, control falls
        // through to the hint below.
        if (curType == LuckyType::ShowBox) {
            if (ads->HasAwardVideoAD(kLuckyGiftScene)) {
                ads->PlayAwardVideo(kLuckyGiftScene);
                return;
            }
        } else if (curType == LuckyType::HideBox) {
            if (ads->HasAwardVideoAD(kFreeSkinScene)) {
                ads->PlayAwardVideo(kFreeSkinScene);
                return;
            }
        } else {
            return;
        }
    }
    if (HintUI* hints = HintUI::Instance()) hints->ShowHint(CommonFunction::ScreenText(kAdNotReadyText));
}

void LuckySkinUI::FreeSkinAwardVideoCallBack(const std::string& state) {
    if (state == kFreeSkinScene) Confrim();
}

void LuckySkinUI::LuckyGiftAwardVideoCallBack(const std::string& state) {
    if (state == kLuckyGiftScene) Confrim();
}

// A gift goes through its opening sequence first, while the free skin was already drawn in Init
// and is paid out at once.
void LuckySkinUI::Confrim() {
    if (curType == LuckyType::ShowBox) {
        tempCor = StartCoroutine(DelayConfim());
    } else if (curType == LuckyType::HideBox) {
        Award();
    }
}

engine::Coroutine LuckySkinUI::DelayConfim() {
    SetShown(Obj_boxRoot, false);
    SetShown(Obj_effect, true);
    SpinEffect(Obj_effect, true);
    // The buttons step aside while the gift opens: a give-up now would only
    // throw away the prize the video paid for.
    SetShown(btn_confim, false);
    SetShown(btn_giveUp, false);
    // Values 50 to 99 try for a skin and 0 to 49 give coins. The list is checked beforehand
    // because RandomSkin draws nothing when every skin is owned; a roll of 80 then still ends in
    // coins.
    const int r = engine::Random::Range(0, 100);
    if (r >= 50 && !ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box), true).empty())
        RandomSkin();
    else
        RandomCoin();
    // The prize is already drawn and its frame set before this wait, so the effect plays over it
    // for three seconds.
    co_await engine::WaitForSeconds{kOpeningSeconds};
    SpinEffect(Obj_effect, false);
    SetShown(Obj_effect, false);
    // Cleared before Award, which hides the screen: OnDisable would otherwise find the handle set
    // and stop this coroutine while it is still running.
    tempCor = {};
    Award();
}

void LuckySkinUI::Award() {
    RewardUI* popup = RewardUI::Instance();
    GameManager* gm = GameManager::Instance();
    // The popup keeps the follow-up and may call it much later, so it holds a weak reference and
    // does nothing if this screen is gone by then.
    engine::Ref<LuckySkinUI> self(this);
    auto follow = [self] {
        if (LuckySkinUI* ui = self.Get()) ui->CallBack();
    };
    if (tempShopData) {
        const auto prize = tempShopData;
        for (auto it = shopDatasByType.rbegin(); it != shopDatasByType.rend(); ++it)
            if ((*it)->Icon == prize->Icon) {
                // A reverse iterator's base points one element past it, so the step forward is
                // needed to erase the match itself: for the last of three, base is 3 and the next
                // one's base is 2. The loop must break here, as the erase invalidates its
                // iterators.
                shopDatasByType.erase(std::next(it).base());
                break;
            }
        // The skin is stored before the screen closes and the popup opens, so owning it doesn't
        // depend on the popup being there.
        ConfigManager::Instance().SaveShopConfig(prize->ID);
        gameObject()->SetActive(false);
        if (popup) popup->Init({RewardUI::Param(prize->Type), RewardUI::Param(prize->ID)}, follow);
    } else if (tempBoxData) {
        const int32_t num = tempBoxData->Num;
        if (PlayerData* player = PlayerData::Instance()) player->SetPlayerCoin(num);
        gameObject()->SetActive(false);
        if (popup) popup->Init({RewardUI::Param(RewardUI::kKindCoin), RewardUI::Param(num)}, follow);
    } else {
        return;
    }
    // The popup's object is activated last, after Init has handed it the prize and the follow-up.
    if (gm)
        if (engine::GameObject* obj = gm->Obj_RewardUI.Get()) obj->SetActive(true);
}

void LuckySkinUI::CallBack() {
    gameObject()->SetActive(false);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
}

void LuckySkinUI::GiveUpOnClick() {
    if (GameADManager* ads = GameADManager::instance())
        ads->ShowInterstitialVideoAd(curType == LuckyType::ShowBox ? InterstitialVideoAdType::luckyGiftGiveUpVideo
                                                                   : InterstitialVideoAdType::freeSkinHomeVideo);
    // A count of 0 or below would never reach 1: the first press closes, as with 1.
    if (homeTimes <= 1) {
        gameObject()->SetActive(false);
        if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
        return;
    }
    --homeTimes;
    spdlog::info("参数 freeSkinHomeTimes 为：{}", homeTimes);
}
