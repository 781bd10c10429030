#include "screens/LevelCompletedUI.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "config/BoxData.h"
#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "core/GlobalConst.h"
#include "core/ResourceManager.h"
#include "core/ResourceUI.h"
#include "core/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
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

const std::string kResultScene = "result";  // the rewarded-video scene name of this panel
constexpr uint32_t kAdNotReadyText = 31;     // "广告还没准备好"


std::optional<int> PrizeAmount(const std::string& s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

void CreditCoins(int n) {
    if (PlayerData* data = PlayerData::Instance()) data->SetPlayerCoin(n);
}

InlandSdkTools* PanelSdk() { return InlandSdkTools::instance(); }

engine::RectTransform* AsRect(engine::Transform* t) { return dynamic_cast<engine::RectTransform*>(t); }

// The chest's lid, thrown up and tipped back when the bar fills.
constexpr engine::Vector2 kLidOpenShift{56, 26};
constexpr float kLidOpenAngle = 32;

}  // namespace

void LevelCompletedUI::Reflect(engine::TypeBuilder<LevelCompletedUI>& t) {
    t.Field("tran_mask", &LevelCompletedUI::tran_mask)
        .Field("btn_Get", &LevelCompletedUI::btn_Get)
        .Field("btn_giveUp", &LevelCompletedUI::btn_giveUp)
        .Field("btn_continute", &LevelCompletedUI::btn_continute)
        .Field("txt_percent", &LevelCompletedUI::txt_percent)
        .Field("img_model", &LevelCompletedUI::img_model)
        .Field("trans_coin", &LevelCompletedUI::trans_coin)
        .Field("txt_coin", &LevelCompletedUI::txt_coin)
        .Field("trans_lvCoin", &LevelCompletedUI::trans_lvCoin)
        .Field("particle_effect", &LevelCompletedUI::particle_effect)
        .Field("trans_box", &LevelCompletedUI::trans_box)
        .Field("txt_title", &LevelCompletedUI::txt_title)
        .Field("barFill", &LevelCompletedUI::barFill)
        .Field("getLvCoin", &LevelCompletedUI::getLvCoin);
}

LevelCompletedUI* LevelCompletedUI::Instance() { return FindScreen(m_Instance, &GameManager::LvlCompletedMenu); }

int LevelCompletedUI::Step() {
    InlandSdkTools* sdk = PanelSdk();
    int levelPercent = remote_config::Int(sdk, "levelPercent");
    if (levelPercent == 0) return 15;
    return static_cast<int>(100.0f / static_cast<float>(levelPercent));
}

void LevelCompletedUI::Awake() {
    if (engine::Button* b = btn_Get.Get()) b->onClick.Add(this, &LevelCompletedUI::Btn_GetOnClick);
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &LevelCompletedUI::Btn_giveUp);
    if (engine::Button* b = btn_continute.Get()) b->onClick.Add(this, &LevelCompletedUI::Btn_ContinuteOnClick);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(tran_mask.Get())) maskEndPos = rect->rect().height;
    boxDatasByType = ConfigManager::Instance().GetBoxDataByType(3);
    if (engine::Transform* box = trans_box.Get())
        if (auto* lid = AsRect(box->Find("Lid"))) lidClosedPos_ = lid->anchoredPosition();
    if (GameADManager* ads = GameADManager::instance())
        ads->eventAwardVideoCallBack.Add(this, &LevelCompletedUI::ResultAwardVideoCallBack);
}

void LevelCompletedUI::OnEnable() { UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this)); }

// A missing picture shows nothing rather than a blank tile.
void LevelCompletedUI::ShowSkinPicture(bool found, const std::string& icon) {
    engine::Image* img = img_model.Get();
    if (!img) return;
    img->SetSprite(found ? std::string(GlobalConst::PATH_SKINSHOW) + icon : std::string());
    engine::Color c = img->color();
    c.a = found ? 1.0f : 0.0f;
    img->SetColor(c);
}

void LevelCompletedUI::SetPercentText(int percent) {
    if (engine::Text* t = txt_percent.Get()) t->SetText(std::to_string(percent) + "%");
}

void LevelCompletedUI::ResetMask() {
    if (engine::Transform* mask = tran_mask.Get()) mask->SetLocalPosition({0, 0, 0});
    UpdateBarFill();
}

void LevelCompletedUI::LateUpdate() { UpdateBarFill(); }

// The fill is a pill of the track's height grown to the mask's share of the
// track, so its ends stay round from the first percent to a full bar.
void LevelCompletedUI::UpdateBarFill() {
    auto* fill = AsRect(barFill.Get());
    engine::Transform* mask = tran_mask.Get();
    auto* track = fill ? AsRect(fill->parent()) : nullptr;
    if (!fill || !mask || !track || maskEndPos <= 0) return;
    // A prize on offer is a full bar, also one offered again at once (whose
    // mask never moves).
    const float share = prizeOffered_ ? 1.0f : std::clamp(mask->localPosition().y / maskEndPos, 0.0f, 1.0f);
    const float height = track->rect().height;
    const float width = track->rect().width;
    fill->gameObject()->SetActive(share > 0);
    fill->SetSizeDelta({std::max(height, width * share), height});
}

float LevelCompletedUI::BarFillShown() const {
    auto* fill = AsRect(barFill.Get());
    auto* track = fill ? AsRect(fill->parent()) : nullptr;
    if (!fill || !track || !fill->gameObject()->activeSelf() || track->rect().width <= 0) return 0;
    return fill->rect().width / track->rect().width;
}

void LevelCompletedUI::OpenChest() {
    engine::Transform* box = trans_box.Get();
    if (!box) return;
    chestOpen_ = true;
    if (auto* lid = AsRect(box->Find("Lid"))) {
        lidTween_.Kill();
        lidTween_ = engine::Tween::AnchorMove(lid, lidClosedPos_ + kLidOpenShift, 0.35f).SetEase(engine::Ease::OutBack);
        engine::Tween::LocalRotate(lid, {0, 0, -kLidOpenAngle}, 0.35f).SetEase(engine::Ease::OutBack);
    }
    if (engine::Transform* light = box->Find("Body/Light")) light->gameObject()->SetActive(true);
}

void LevelCompletedUI::CloseChest() {
    chestOpen_ = false;
    lidTween_.Kill();
    engine::Transform* box = trans_box.Get();
    if (!box) return;
    if (auto* lid = AsRect(box->Find("Lid"))) {
        engine::Tween::KillAll(lid);
        lid->SetAnchoredPosition(lidClosedPos_);
        lid->SetLocalEulerAngles({0, 0, 0});
    }
    if (engine::Transform* light = box->Find("Body/Light")) light->gameObject()->SetActive(false);
}

// A prize grows out of where the chest stood.
void LevelCompletedUI::PopIn(engine::Transform* t) {
    if (!t) return;
    popTween_.Kill();
    popTween_ = engine::Tween::Scale(t, 1.0f, 0.4f).From(engine::Vector3{0.3f, 0.3f, 0.3f}).SetEase(engine::Ease::OutBack);
}

// A pending prize can be offered again when it is a coin amount or still names
// an unowned box skin.
bool LevelCompletedUI::Resumable(const std::string& boxParam) const {
    if (boxParam.empty()) return false;
    if (PrizeAmount(boxParam)) return true;
    for (const auto& d : shopDatasByType)
        if (d->Icon == boxParam) return true;
    return false;
}

void LevelCompletedUI::Init() {
    PlayerData* data = PlayerData::Instance();
    if (!data) return;
    prizeOffered_ = false;
    if (engine::Text* title = txt_title.Get())
        title->SetText(CommonFunction::ScreenText(1) + std::to_string(data->GetCurLevel() + 1));

    shopDatasByType = ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box), true);
    std::string boxParam = data->GetBoxItemId();
    const int percent = TakePercent(*data, boxParam);
    const bool fresh = boxParam.empty();
    SetPercentText(percent);
    if (engine::Transform* lv = trans_lvCoin.Get())
        if (auto* text = lv->gameObject()->GetComponentInChildren<engine::Text>()) text->SetText(fmt::format("+{0}", getLvCoin));

    if (percent <= 100 || fresh) RunBar(percent, fresh);
    if (percent >= 100 && Resumable(boxParam))
        OfferPendingPrize(boxParam);
    else if (percent >= 100)
        DrawPrize(*data);
    if (InlandSdkTools* sdk = PanelSdk()) sdk->CustomEvent(fmt::format("key_btnShow_{0}", kResultScene));
}

// The bar's percent after this level. A pending prize that can no longer be
// offered (its skin was owned since, or the save was edited), met above 100 %,
// is dropped (boxParam cleared), so the bar draws anew and offers its buttons:
// kept, neither the bar nor the coin fly would run and the panel would have no
// way on. At exactly 100 % the bar still runs and Continue shows, so the panel
// goes its own way. A fresh full bar stops at 100 % and reveals its prize.
int LevelCompletedUI::TakePercent(PlayerData& data, std::string& boxParam) {
    int percent = data.GetBoxPercent() + Step();
    if (!boxParam.empty() && !Resumable(boxParam) && percent > 100) {
        spdlog::info("the pending prize {} can no longer be offered; drawing anew", boxParam);
        boxParam.clear();
    }
    if (percent >= 100 && boxParam.empty()) {
        percent = 100;
        fullPercent_ = StartCoroutine(FullPercent());
    }
    return percent;
}

// The bar fills to the percent in a second, then the level's coins fly to the
// counter; a fresh full bar throws the chest open.
void LevelCompletedUI::RunBar(int percent, bool fresh) {
    engine::Transform* mask = tran_mask.Get();
    if (!mask) return;
    engine::Ref<LevelCompletedUI> self(this);
    engine::Ref<engine::Transform> maskRef(mask);
    barTween_ = engine::Tween::LocalMoveY(mask, maskEndPos * static_cast<float>(percent) / 100.0f, 1.0f)
                .OnUpdate([self, maskRef] {
                    LevelCompletedUI* ui = self.Get();
                    engine::Transform* m = maskRef.Get();
                    if (!ui || !m || ui->maskEndPos <= 0) return;
                    ui->SetPercentText(static_cast<int>(m->localPosition().y / ui->maskEndPos * 100.0f));
                })
                .OnComplete([self, percent, fresh] {
                    LevelCompletedUI* ui = self.Get();
                    if (!ui) return;
                    if (ResourceUI* res = ResourceUI::Instance())
                        res->TweenGetCoin(ui->trans_lvCoin.Get(), ui->getLvCoin, [self] {
                            if (LevelCompletedUI* u = self.Get()) u->Action_AtferTween();
                        });
                        else
                            ui->Action_AtferTween();
                        ui->SetPercentText(percent);
                        if (percent >= 100 && fresh) {
                            ui->OpenChest();
                            ui->ShowBurst();
                        }
                    });
}

void LevelCompletedUI::OfferPendingPrize(const std::string& boxParam) {
    // The pending prize, at once.
    if (auto coins = PrizeAmount(boxParam)) {
        if (engine::Text* t = txt_coin.Get()) t->SetText(std::to_string(*coins));
        SetShown(trans_coin, true);
        showModel = false;
    } else {
        auto sprite = ResourceManager::Instance() ? ResourceManager::Instance()->LoadSkin(boxParam) : nullptr;
        ShowSkinPicture(sprite != nullptr, boxParam);
        if (engine::Image* img = img_model.Get()) img->gameObject()->SetActive(true);
        showModel = true;
    }
    SetShown(trans_box, false);
    SetShown(btn_Get, true);
    SetShown(btn_giveUp, true);
    PopIn(showModel ? (img_model.Get() ? img_model.Get()->transform() : nullptr) : trans_coin.Get());
    prizeOffered_ = true;
}

void LevelCompletedUI::DrawPrize(PlayerData& data) {
    // A new prize: a skin and coins are equally likely while unowned box
    // skins remain. Over a stale pending one it stays hidden: only a fresh
    // bar's FullPercent reveals it.
    int r = engine::Random::Range(0, 100);
    if (r >= 50 && !shopDatasByType.empty()) {
        const auto& d = shopDatasByType[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(shopDatasByType.size())))];
        auto sprite = ResourceManager::Instance() ? ResourceManager::Instance()->LoadSkin(d->Icon) : nullptr;
        ShowSkinPicture(sprite != nullptr, d->Icon);
        showModel = true;
        data.SetBoxItemId(d->Icon);
    } else if (!boxDatasByType.empty()) {
        const auto& d = boxDatasByType[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(boxDatasByType.size())))];
        if (engine::Text* t = txt_coin.Get()) t->SetText(std::to_string(d->Num));
        showModel = false;
        data.SetBoxItemId(std::to_string(d->Num));
    } else {
        spdlog::error("the box table has no coin prize (type 3); no prize can be drawn");
    }
}

engine::Coroutine LevelCompletedUI::FullPercent() {
    co_await engine::WaitForSeconds(1.5f);
    RevealPrize();
    co_await engine::WaitForSeconds(3.0f);
    SetShown(btn_giveUp, true);
}

void LevelCompletedUI::RevealPrize() {
    SetShown(btn_Get, true);
    if (showModel) {
        if (engine::Image* img = img_model.Get()) img->gameObject()->SetActive(true);
    } else {
        SetShown(trans_coin, true);
    }
    SetShown(trans_box, false);
    PopIn(showModel ? (img_model.Get() ? img_model.Get()->transform() : nullptr) : trans_coin.Get());
    prizeOffered_ = true;
}

// The burst grows out from behind the prize and keeps turning slowly.
void LevelCompletedUI::ShowBurst() {
    engine::GameObject* burst = particle_effect.Get();
    if (!burst) return;
    burst->SetActive(true);
    engine::Transform* t = burst->transform();
    burstTween_.Kill();
    burstSpin_.Kill();
    burstTween_ = engine::Tween::Scale(t, 1.0f, 0.45f).From(engine::Vector3{0.3f, 0.3f, 0.3f}).SetEase(engine::Ease::OutBack);
    engine::Ref<engine::Transform> ref(t);
    burstSpin_ = engine::Tween::Float(0, 360, 12.0f, [ref](float a) {
                     if (engine::Transform* b = ref.Get()) b->SetLocalEulerAngles({0, 0, -a});
                 }, this).SetEase(engine::Ease::Linear).SetLoops(-1);
}

void LevelCompletedUI::Action_AtferTween() {
    engine::Button* get = btn_Get.Get();
    if (!get || !get->gameObject()->activeSelf()) SetShown(btn_continute, true);
}

void LevelCompletedUI::Btn_GetOnClick() {
    if (!AcceptVideoPress(getTime, kResultScene)) return;
    if (VideoReady(kResultScene)) {
        if (SceneMangment* levels = SceneMangment::Instance()) levels->needPlayDefaultVideo = false;
        GameADManager::instance()->PlayAwardVideo(kResultScene);
        return;
    }
    if (HintUI* hint = HintUI::Instance()) hint->ShowHint(CommonFunction::ScreenText(kAdNotReadyText));
}

void LevelCompletedUI::ResultAwardVideoCallBack(const std::string& state) {
    if (state == kResultScene) Confrim();
}

void LevelCompletedUI::Confrim() {
    // A second completion for a prize already claimed (or one arriving after
    // the panel closed) pays nothing.
    if (!prizeOffered_) {
        spdlog::info("a \"result\" video finished with no prize on offer; nothing to pay");
        return;
    }
    PlayerData* data = PlayerData::Instance();
    if (!data) return;
    prizeOffered_ = false;
    data->ReSetBoxPercent();
    std::string prize = data->GetBoxItemId();
    int kind = 3;
    std::string id = prize;
    if (showModel) {
        kind = 2;
        for (auto it = shopDatasByType.rbegin(); it != shopDatasByType.rend(); ++it) {
            if ((*it)->Icon != prize) continue;
            uint32_t skin = (*it)->ID;
            id = std::to_string(skin);
            shopDatasByType.erase(std::next(it).base());
            ConfigManager::Instance().SaveShopConfig(skin);
            break;
        }
    } else {
        CreditCoins(PrizeAmount(prize).value_or(0));
    }
    if (RewardUI* reward = RewardUI::Instance())
        reward->Init({RewardUI::Param(kind), RewardUI::Param(id), RewardUI::Param(false)}, {});
    if (!tempDelyClose) tempDelyClose = StartCoroutine(DelayClose());
}

engine::Coroutine LevelCompletedUI::DelayClose() {
    co_await engine::WaitForSeconds(0.5f);
    if (PlayerData* data = PlayerData::Instance()) data->SetBoxItemId("");
    ResetMask();
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* reward = gm->Obj_RewardUI.Get()) reward->SetActive(true);
    tempDelyClose = {};  // the hide below would stop this very sequence
    gameObject()->SetActive(false);
    CreditCoins(getLvCoin);
    Leave();
}

void LevelCompletedUI::Btn_giveUp() {
    PlayerData* data = PlayerData::Instance();
    if (data) data->SetBoxItemId("");
    ResetMask();
    CreditCoins(getLvCoin);
    if (data) data->ReSetBoxPercent();
    gameObject()->SetActive(false);
    Leave();
}

void LevelCompletedUI::Btn_ContinuteOnClick() {
    if (PlayerData* data = PlayerData::Instance()) data->SetBoxPercent();
    CreditCoins(getLvCoin);
    gameObject()->SetActive(false);
    Leave();
}

void LevelCompletedUI::Leave() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->gachaShowed) {
        gm->gachaShowed = false;
        if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
    } else if (gm) {
        gm->ShowPanel();
    }
}

// Closing the game on the panel hides it like any other way out: the won level
// counts, so it is not replayed, and a prize drawn here stays stored for a
// later visit. The rest of the hiding only tidies a screen that is going away.
void LevelCompletedUI::OnApplicationQuit() {
    if (!quitting_ && gameObject()->activeInHierarchy()) ReportLevelFinish(AdvanceLevelCounter());
    quitting_ = true;
}

int LevelCompletedUI::AdvanceLevelCounter() {
    PlayerData* data = PlayerData::Instance();
    int n = data ? data->GetCurLevel() + 1 : 0;
    if (data) data->SetLevelData(n);
    return n;
}

void LevelCompletedUI::ReportLevelFinish(int n) {
    SceneMangment* levels = SceneMangment::Instance();
    if (levels && n < static_cast<int>(levels->LevelList.size()))
        if (InlandSdkTools* sdk = PanelSdk()) sdk->LevelFinish(n, false);
}

void LevelCompletedUI::OnDisable() {
    // Quitting did its part of the hiding while the game was whole.
    if (quitting_) return;
    prizeOffered_ = false;
    barTween_.Kill();
    burstTween_.Kill();
    burstSpin_.Kill();
    popTween_.Kill();
    CloseChest();
    for (engine::Transform* t : {particle_effect.Get() ? particle_effect.Get()->transform() : nullptr,
                                 img_model.Get() ? img_model.Get()->transform() : nullptr, trans_coin.Get()})
        if (t) t->SetLocalScale({1, 1, 1});
    if (fullPercent_) StopCoroutine(fullPercent_);
    fullPercent_ = {};
    GameManager* gm = GameManager::Instance();
    if (gm)
        if (engine::GameObject* confetti = gm->ConfettiFX.Get()) confetti->SetActive(false);
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    SetShown(btn_continute, false);
    SetShown(btn_Get, false);
    SetShown(btn_giveUp, false);
    SetShown(img_model, false);
    SetShown(trans_coin, false);
    SetShown(particle_effect, false);
    SetShown(trans_lvCoin, true);
    SetShown(trans_box, true);
    ResourceUI* res = ResourceUI::Instance();
    if (res) {
        if (engine::Text* coin = res->txt_coin.Get()) coin->gameObject()->SetActive(false);
        res->ChangKeyRootState(true);
    }
    const int n = AdvanceLevelCounter();
    if (res && res->tempTween.IsActive()) {
        res->tempTween.Kill();
        if (engine::Text* coin = res->txt_coin.Get()) coin->transform()->SetLocalScale({1, 1, 1});
        res->tempTween = {};
    }
    if (tempDelyClose) StopCoroutine(tempDelyClose);
    tempDelyClose = {};
    ReportLevelFinish(n);
}
