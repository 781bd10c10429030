/*
 * Drives a popup whose opening and closing both hang on its active state: enabling it reports it
 * to UIManager and grows the body, and either button's path ends in deactivating it, which reports
 * the close and shrinks the body. Growing and shrinking share one tween, so the newer replaces the
 * older. Tween and SDK callbacks reach the component through a Ref, because they may run after it
 * is gone.
 */
#include "screens/RateUI.h"

#include <fmt/format.h>

#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/ui/Image.h"
#include "level/BackgroundColor.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"
#include "core/RewardUI.h"
#include "sdk/InlandSdkTools.h"
#include "screens/ScreenParts.h"

// The scene can set the fields bound here; tempCor and rootTween_ are left out because they are
// run-time state.
void RateUI::Reflect(engine::TypeBuilder<RateUI>& t) {
    t.Field("bg", &RateUI::bg)
        .Field("root", &RateUI::root)
        .Field("txt_coin", &RateUI::txt_coin)
        .Field("btn_GetCoin", &RateUI::btn_GetCoin)
        .Field("btn_giveUp", &RateUI::btn_giveUp)
        .Field("getCoin", &RateUI::getCoin);
}

RateUI* RateUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_RateUI); }

void RateUI::Awake() {
    // The label is written once, so a scene value of 200 reads "+200", and changing getCoin after
    // this leaves the text behind.
    if (engine::Text* t = txt_coin.Get()) t->SetText(fmt::format("+{0}", getCoin));
    if (engine::Button* b = btn_GetCoin.Get()) b->onClick.Add(this, &RateUI::BtnEvent_getCoin);
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &RateUI::BtnEvent_giveUp);
}

void RateUI::OnEnable() {
    // Reopened while the last closing still shrinks it: that closing's end
    // (which hides give-up) is cut short, so give-up is hidden here as well.
    if (engine::Button* b = btn_giveUp.Get()) b->gameObject()->SetActive(false);
    // The tween starts from the current scale, so the body is put at half size first to make every
    // opening grow from 0.5 to 1.
    if (engine::Transform* body = root.Get()) body->SetLocalScale(engine::Vector3{kClosedScale, kClosedScale, kClosedScale});
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    engine::Ref<RateUI> self(this);
    ScaleRoot(1.0f, [self] {
        RateUI* ui = self.Get();
        // The panel may have been hidden while it grew, so the delay starts only if it is still
        // active. Give-up therefore comes about 3.5 s after opening: 0.5 s of growth plus the 3 s
        // wait.
        if (ui && !ui->tempCor && ui->gameObject()->activeInHierarchy()) ui->StartCoroutine(ui->ShowGiveUp());
    });
    BackgroundColor* backdrop = BackgroundColor::Instance();
    engine::Image* topMask = backdrop ? backdrop->img_topMask.Get() : nullptr;
    engine::Transform* back = bg.Get();
    engine::Image* img = back ? back->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (topMask && img) img->SetColor(topMask->color());
}

void RateUI::OnDisable() {
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    engine::Ref<RateUI> self(this);
    ScaleRoot(kClosedScale, [self] {
        RateUI* ui = self.Get();
        if (!ui) return;
        if (engine::Button* b = ui->btn_giveUp.Get()) b->gameObject()->SetActive(false);
        ui->tempCor = {};
    });
}

engine::Coroutine RateUI::ShowGiveUp() {
    co_await engine::WaitForSeconds(kGiveUpDelay);
    if (engine::Button* b = btn_giveUp.Get()) b->gameObject()->SetActive(true);
}

void RateUI::BtnEvent_getCoin() {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    // Without an SDK the press does nothing and the panel stays open.
    if (!sdk) return;
    // The SDK may answer after the popup is gone; the handle goes null with it.
    engine::Ref<RateUI> self(this);
    sdk->GotoMarket([self] {
        if (RateUI* ui = self.Get()) ui->MarkerCallBack();
    });
}

// Leaves the stored flag untouched and pays nothing; OnDisable does the rest of the closing.
void RateUI::BtnEvent_giveUp() { gameObject()->SetActive(false); }

void RateUI::MarkerCallBack() {
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    if (prefs.GetInt(kRatedKey) == 1) return;
    // Stored before the payment, so a second callback stops at the check above.
    prefs.SetInt(kRatedKey, 1);
    // SetPlayerCoin takes a change to the balance, not a new total; the shop passes it a negative
    // price.
    if (PlayerData* data = PlayerData::Instance()) data->SetPlayerCoin(getCoin);
    gameObject()->SetActive(false);
    GameManager* gm = GameManager::Instance();
    if (RewardUI* popup = RewardUI::Instance()) {
        // The popup gets its contents before it is shown.
        popup->Init({RewardUI::Param(RewardUI::kKindCoin), RewardUI::Param(getCoin)});
        if (gm && gm->Obj_RewardUI) gm->Obj_RewardUI->SetActive(true);
    }
    if (gm)
        if (engine::Button* rate = gm->Btn_Rate.Get()) rate->gameObject()->SetActive(false);
}

// A panel reopened while its closing still runs must not be shrunk by it.
void RateUI::ScaleRoot(float to, std::function<void()> done) {
    // The old tween must go first, or two would pull the same scale towards different ends.
    // Without a root, done is dropped and never called.
    rootTween_.Kill();
    engine::Transform* body = root.Get();
    if (!body) return;
    rootTween_ = engine::Tween::Scale(body, to, kScaleSeconds);
    if (done) rootTween_.OnComplete(std::move(done));
}
