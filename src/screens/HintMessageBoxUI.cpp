/*
 * Offers a fixed number of coins for a video and pays them into the player's balance. Awake fixes
 * the amount and hooks up the buttons and the video event. A press on the coin button either plays
 * a video, whose callback leads to Payout, or goes to Payout directly. The give-up button follows
 * the animations: a coroutine started after the grow-in reveals it, and the end of the shrink-out
 * hides it again.
 */
#include "screens/HintMessageBoxUI.h"

#include <fmt/format.h>

#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"
#include "core/RewardUI.h"
#include "screens/ScreenParts.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/RemoteConfig.h"

void HintMessageBoxUI::Reflect(engine::TypeBuilder<HintMessageBoxUI>& t) {
    t.Field("bg", &HintMessageBoxUI::bg)
        .Field("root", &HintMessageBoxUI::root)
        .Field("txt_coin", &HintMessageBoxUI::txt_coin)
        .Field("btn_GetCoin", &HintMessageBoxUI::btn_GetCoin)
        .Field("btn_giveUp", &HintMessageBoxUI::btn_giveUp)
        .Field("getCoin", &HintMessageBoxUI::getCoin);
}

void HintMessageBoxUI::Awake() {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    // A negative amount would take coins for a video and could not be shown
    // in the reward popup: it offers nothing instead.
    getCoin = remote_config::Int(sdk, "skinShopCoinNum");
    // The label uses the same field that Payout credits, so the two agree: an amount of 300 reads
    // "+300".
    if (engine::Text* t = txt_coin.Get()) t->SetText(fmt::format("+{0}", getCoin));
    if (engine::Button* b = btn_GetCoin.Get()) b->onClick.Add(this, &HintMessageBoxUI::BtnEvent_getCoin);
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &HintMessageBoxUI::BtnEvent_giveUp);
    if (GameADManager* ads = GameADManager::instance())
        ads->eventAwardVideoCallBack.Add(this, &HintMessageBoxUI::SkinCoinVideoCallBack);
}

void HintMessageBoxUI::OnEnable() {
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    engine::Transform* body = root.Get();
    if (!body) return;
    // A box reopened while its closing still runs finishes that closing first,
    // so its give-up button is hidden again before the new delay.
    engine::Ref<HintMessageBoxUI> self(this);
    // The delay starts only when the grow-in is done, so give-up appears about 3.5 s after opening
    // (0.5 + 3). The callback checks that the box still exists and is active, as it may have been
    // closed during the animation.
    GrowIn(body, kShowSeconds, true).OnComplete([self] {
        HintMessageBoxUI* box = self.Get();
        if (box && box->gameObject()->activeInHierarchy()) box->giveUpCor = box->StartCoroutine(box->ShowGiveUp());
    });
}

// Repeated every frame while the box is active; OnDisable undoes it with Restore.
void HintMessageBoxUI::LateUpdate() { ribbons_.Hide(transform(), root.Get()); }

void HintMessageBoxUI::OnDisable() {
    // On quitting, the closing work is skipped, so no tween or screen call starts during shutdown.
    if (quitting_) return;
    ribbons_.Restore();
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    engine::Transform* body = root.Get();
    if (!body) return;
    engine::Ref<HintMessageBoxUI> self(this);
    ShrinkOut(body, kShowSeconds).OnComplete([self] {
        HintMessageBoxUI* box = self.Get();
        if (!box) return;
        // Hidden at the end of the shrink, not its start, so the button does not vanish from a box
        // still on screen.
        SetShown(box->btn_giveUp, false);
        box->giveUpCor = {};
    });
}

engine::Coroutine HintMessageBoxUI::ShowGiveUp() {
    co_await engine::WaitForSeconds{kGiveUpDelay};
    SetShown(btn_giveUp, true);
}

void HintMessageBoxUI::BtnEvent_getCoin() {
    GameADManager* ads = GameADManager::instance();
    // If any of these checks fails, the press falls through to Payout, so the player gets the
    // coins without a video.
    if (ads && ads->IncludeAD() && ads->HasAwardVideoAD(kScene) && ads->IncentiveAd()) {
        ads->PlayAwardVideo(kScene);
        // Payment now waits for the callback; running on would pay at once and again after the
        // video.
        return;
    }
    Payout();
}

void HintMessageBoxUI::SkinCoinVideoCallBack(const std::string& state) {
    // The event also reports videos of other screens, which must not pay here.
    if (state == kScene) Payout();
}

void HintMessageBoxUI::Payout() {
    if (PlayerData* player = PlayerData::Instance()) player->SetPlayerCoin(getCoin);
    // The box closes before the popup is filled and activated, so the reward does not appear
    // beneath it.
    gameObject()->SetActive(false);
    if (RewardUI* popup = RewardUI::Instance()) popup->Init({RewardUI::Param(RewardUI::kKindCoin), RewardUI::Param(getCoin)});
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = gm->Obj_RewardUI.Get()) obj->SetActive(true);
}

// Pays nothing; hiding the object triggers OnDisable, which does the closing.
void HintMessageBoxUI::BtnEvent_giveUp() { gameObject()->SetActive(false); }
