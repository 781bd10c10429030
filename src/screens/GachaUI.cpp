/*
 * Runs the chest room from opening to leaving. OnEnable has Init build the prizes through
 * GachaLogic, show the best one and close the chests, after which UpdateState works out the
 * buttons and key row from the player's keys and the chests' data. A finished key video returns
 * through GachaAwardVideoCallBack, which adds keys and calls UpdateState again. Both exit buttons
 * end in Btn_giveUp, which hides the room and passes control to SceneMangment.
 */
#include "screens/GachaUI.h"

#include "config/CommonFunction.h"
#include "core/GameTypes.h"
#include "core/UIManager.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/GachaLogic.h"
#include "core/HintUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "screens/ScreenParts.h"

void GachaUI::Reflect(engine::TypeBuilder<GachaUI>& t) {
    t.Field("bg", &GachaUI::bg)
        .Field("root", &GachaUI::root)
        .Field("rawImg_bg", &GachaUI::rawImg_bg)
        .Field("Img_bestModel", &GachaUI::Img_bestModel)
        .Field("Obj_bestCoin", &GachaUI::Obj_bestCoin)
        .Field("txt_coinNum", &GachaUI::txt_coinNum)
        .Field("trans_boxParent", &GachaUI::trans_boxParent)
        .Field("btn_Ad", &GachaUI::btn_Ad)
        .Field("btn_giveUp", &GachaUI::btn_giveUp)
        .Field("btn_continute", &GachaUI::btn_continute)
        .Field("Obj_keyRoot", &GachaUI::Obj_keyRoot)
        .Field("list_keys", &GachaUI::list_keys)
        .Field("list_boxs", &GachaUI::list_boxs)
        .Field("showedGachaAD", &GachaUI::showedGachaAD)
        .Field("adTime", &GachaUI::adTime);
}

GachaUI* GachaUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_gachaUI); }

void GachaUI::Awake() {
    if (engine::Button* b = btn_Ad.Get()) b->onClick.Add(this, &GachaUI::Btn_AdOnClick);
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &GachaUI::Btn_giveUp);
    // Continue shares the give-up handler, so both ways out run the same interstitial check and
    // lead to the same result panel.
    if (engine::Button* b = btn_continute.Get()) b->onClick.Add(this, &GachaUI::Btn_giveUp);
    if (GameADManager* ads = GameADManager::instance())
        ads->eventAwardVideoCallBack.Add(this, &GachaUI::GachaAwardVideoCallBack);
    // Half size with clear backdrops is the state from which the first OnEnable brings the room
    // in.
    if (engine::Transform* body = root.Get()) body->SetLocalScale(engine::Vector3{0.5f, 0.5f, 0.5f});
    AnimateBackdrops(0, 0, 0.1f);
}

void GachaUI::OnEnable() {
    // Cleared for each visit, because a leftover true would make Btn_giveUp skip its interstitial.
    showedGachaAD = false;
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    Init();
    if (engine::Transform* body = root.Get()) GrowIn(body, kShowSeconds);
    AnimateBackdrops(kBgAlpha, kRawBgAlpha, kShowSeconds);
}

void GachaUI::OnDisable() {
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    if (engine::Transform* body = root.Get()) ShrinkOut(body, kShowSeconds);
    AnimateBackdrops(0, 0, kShowSeconds);
}

void GachaUI::AnimateBackdrops(float bgAlpha, float rawAlpha, float seconds) {
    ::FadeBackdrops(bg.Get(), rawImg_bg.Get(), bgAlpha, rawAlpha, seconds);
}

void GachaUI::Init() {
    GachaLogic& logic = GachaLogic::Instance();
    // The order matters: SetGaChaPool draws with the rate sum and skin list that this call loads.
    logic.Init();
    logic.SetGaChaPool();
    const auto& best = logic.gachaPool.back();
    SetShown(Img_bestModel, !best->isCoin);
    SetShown(Obj_bestCoin, best->isCoin);
    // GetBestItem sets modelImg only for a skin, so a coin prize takes the text branch.
    if (best->modelImg.empty()) {
        if (engine::Text* t = txt_coinNum.Get()) t->SetText(std::to_string(best->num));
    } else {
        BoxItem::ShowSkinPicture(Img_bestModel.Get(), best->modelImg);
    }
    for (const auto& chest : list_boxs)
        if (BoxItem* b = chest.Get()) b->Defalut();
    // The buttons are worked out once the chests are closed: judged on the
    // last visit's open chests, a room entered after all nine were opened
    // would offer only Continue and hide the keys.
    UpdateState();
}

bool GachaUI::AllOpen() const {
    for (const auto& chest : list_boxs) {
        BoxItem* b = chest.Get();
        // A missing chest, or one without a drawn prize, counts as closed and keeps Continue
        // hidden.
        if (!b || !b->data || !b->data->isGet) return false;
    }
    return true;
}

void GachaUI::UpdateState() {
    PlayerData* player = PlayerData::Instance();
    // Without player data the room behaves as if no keys were held.
    const int k = player ? player->GetKeyNum() : 0;
    GameADManager* ads = GameADManager::instance();
    // The video is offered only at zero keys and when both ad checks pass; otherwise the button is
    // hidden, while give-up still shows at zero keys.
    if (k == 0 && ads && ads->IncludeAD() && ads->IncentiveAd()) {
        SetShown(btn_Ad, true);
        // Sent on each refresh that shows the button, so one visit can report it more than once.
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent(std::string("key_btnShow_") + kScene);
    } else {
        SetShown(btn_Ad, false);
    }
    SetShown(btn_giveUp, k == 0);
    SetShown(Obj_keyRoot, k != 0);
    // Lights the first k toggles: with 2 keys, toggles 0 and 1 are on and the rest off. Keys
    // beyond the list's length have no toggle to light.
    for (size_t i = 0; i < list_keys.size(); ++i)
        if (engine::Toggle* key = list_keys[i].Get()) key->SetIsOn(static_cast<int>(i) < k);

    const bool allOpen = AllOpen();
    SetShown(btn_continute, allOpen);
    // Runs last because it overrides the choices made above: after the ninth chest the key count
    // no longer matters, and Continue must stand alone.
    if (allOpen) {
        SetShown(btn_Ad, false);
        SetShown(btn_giveUp, false);
        SetShown(Obj_keyRoot, false);
    }
}

void GachaUI::Btn_AdOnClick() {
    // A press refused here ends without a video or a hint.
    if (!AcceptVideoPress(adTime, kScene)) return;
    if (PlayVideoIfReady(kScene)) return;
    // Reached only when no video started. The flag spares the player the interstitial on leaving,
    // since Btn_giveUp checks it.
    showedGachaAD = true;
    if (HintUI* hints = HintUI::Instance()) hints->ShowHint(CommonFunction::ScreenText(kAdNotReadyText));
}

void GachaUI::GachaAwardVideoCallBack(const std::string& state) {
    // Other screens listen to the same event, so the scene name must match; without this test
    // their videos would pay keys here.
    if (state != kScene) return;
    // Credited before the refresh, which reads the key count to bring back the key row and hide
    // the video and give-up buttons.
    if (PlayerData* player = PlayerData::Instance()) player->SetKey(kKeysPerVideo);
    UpdateState();
}

void GachaUI::Btn_giveUp() {
    // The interstitial needs both an unset flag and the remote switch; if either fails, the room
    // just closes.
    if (!showedGachaAD)
        if (InlandSdkTools* sdk = InlandSdkTools::instance())
            if (sdk->GetConfigBoolean("needPlayGachaHomeVideo"))
                if (GameADManager* ads = GameADManager::instance())
                    ads->ShowInterstitialVideoAd(InterstitialVideoAdType::gachaHomeVideo);
    // The room is hidden before the result panel is asked for, so the two do not stand over each
    // other.
    gameObject()->SetActive(false);
    if (SceneMangment* levels = SceneMangment::Instance()) levels->ShowResultPanelAfterGacha();
}
