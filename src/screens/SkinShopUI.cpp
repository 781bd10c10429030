/*
 * Presents three skin offers between levels and leads on to the next level. Init draws a skin for
 * each offer, while OnEnable animates the screen in and, after a delay, reveals the give-up
 * button. The player leaves either through that button or by buying, in which case the reward
 * popup calls Close; both paths hide the screen, clear needPlayDefaultVideo and start the next
 * level. OnDisable undoes what OnEnable set up, including a pending reveal. randomIndex carries
 * the last drawn index from one offer to the next.
 */
#include "screens/SkinShopUI.h"

#include <fmt/format.h>

#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "core/ResourceUI.h"
#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "screens/ScreenParts.h"

namespace {


void NoDefaultVideo() {
    if (SceneMangment* levels = SceneMangment::Instance()) levels->needPlayDefaultVideo = false;
}

}  // namespace

void SkinShopUI::Reflect(engine::TypeBuilder<SkinShopUI>& t) {
    t.Field("bg", &SkinShopUI::bg)
        .Field("root", &SkinShopUI::root)
        .Field("rawImg_bg", &SkinShopUI::rawImg_bg)
        .Field("btn_giveUp", &SkinShopUI::btn_giveUp)
        .Field("leftChild", &SkinShopUI::leftChild)
        .Field("midChild", &SkinShopUI::midChild)
        .Field("rightChild", &SkinShopUI::rightChild)
        .Field("randomIndex", &SkinShopUI::randomIndex);
}

SkinShopUI* SkinShopUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_skinShopUI); }

void SkinShopUI::Awake() {
    if (engine::Button* b = btn_giveUp.Get()) b->onClick.Add(this, &SkinShopUI::BtnOnclick_GiveUp);
    FadeBackdrops(0, 0, 0.1f);
}

void SkinShopUI::OnEnable() {
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    if (engine::Transform* body = root.Get()) {
        // The tween may finish after the screen is gone or hidden, so the callback holds a Ref and
        // checks it, and starts the delay only on an active screen.
        engine::Ref<SkinShopUI> self(this);
        GrowIn(body, kShowSeconds).OnComplete([self] {
            SkinShopUI* ui = self.Get();
            if (ui && ui->gameObject()->activeInHierarchy()) ui->giveUpCor = ui->StartCoroutine(ui->DelayShowGiveUp());
        });
    }
    FadeBackdrops(kBgAlpha, kRawBgAlpha, kShowSeconds);
    // No draw can yield -1, so the first draw after this excludes nothing.
    randomIndex = -1;
}

void SkinShopUI::OnDisable() {
    // During shutdown nothing below runs, so no other screens or managers are touched.
    if (quitting_) return;
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    if (engine::Transform* body = root.Get()) ShrinkOut(body, kShowSeconds);
    FadeBackdrops(0, 0, kShowSeconds);
    // Without this stop, a delay still running could reveal the button after the screen has
    // closed. Hiding the button next makes the following showing start without it.
    if (giveUpCor) StopCoroutine(giveUpCor);
    giveUpCor = {};
    SetShown(btn_giveUp, false);
    if (ResourceUI* res = ResourceUI::Instance())
        if (engine::GameObject* keys = res->Obj_keyRoot.Get()) keys->SetActive(true);
    randomIndex = -1;
    NoDefaultVideo();
}

void SkinShopUI::FadeBackdrops(float bgAlpha, float rawAlpha, float seconds) {
    ::FadeBackdrops(bg.Get(), rawImg_bg.Get(), bgAlpha, rawAlpha, seconds);
}

engine::Coroutine SkinShopUI::DelayShowGiveUp() {
    co_await engine::WaitForSeconds{kGiveUpDelay};
    SetShown(btn_giveUp, true);
    giveUpCor = {};
}

// Left and right draw from the same coin list one after the other, so they differ whenever it
// holds at least two skins. An offer whose list is empty gets null data.
void SkinShopUI::Init() {
    if (SkinShopChildItem* left = leftChild.Get()) {
        left->data = RandomSkin(BuyType::Coin);
        left->InitData();
    }
    if (SkinShopChildItem* right = rightChild.Get()) {
        right->data = RandomSkin(BuyType::Coin);
        right->InitData();
    }
    if (SkinShopChildItem* mid = midChild.Get()) {
        mid->data = RandomSkin(BuyType::Box);
        // Must be set before InitData, which reads it to choose the label and to attach the video
        // handler.
        mid->isAdGet = true;
        mid->InitData();
    }
    if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent(fmt::format("key_btnShow_{0}", kScene));
}

std::shared_ptr<Assets::Config::ShopData> SkinShopUI::RandomSkin(BuyType type) {
    shopDatasByType = ConfigManager::Instance().GetShopDataByType(static_cast<int>(type), true);
    if (shopDatasByType.empty()) return nullptr;
    const int count = static_cast<int>(shopDatasByType.size());
    // The result is used directly as an index, so the range runs from 0 to count - 1.
    int i = engine::Random::Range(0, count);
    // The previous index only has to be avoided when another one exists: a
    // single candidate at that index is taken rather than drawn for ever.
    while (i == randomIndex && count > 1) i = engine::Random::Range(0, count);
    randomIndex = i;
    return shopDatasByType[static_cast<size_t>(i)];
}

// Unlike Close, giving up first requests an interstitial ad.
void SkinShopUI::BtnOnclick_GiveUp() {
    if (GameADManager* ads = GameADManager::instance())
        ads->ShowInterstitialVideoAd(InterstitialVideoAdType::skinShopGiveUpVideo);
    gameObject()->SetActive(false);
    NoDefaultVideo();
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
}

// After a purchase Confrim has already hidden the screen, so here the main effect is starting the
// next level.
void SkinShopUI::Close() {
    gameObject()->SetActive(false);
    NoDefaultVideo();
    if (SceneMangment* levels = SceneMangment::Instance()) levels->NextLevel();
}
