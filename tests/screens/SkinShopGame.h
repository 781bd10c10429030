// The real game with the SDK simulator (the chest room tests' fixture) for
// the screens between two levels: the lucky skin screen, the skin offer
// screen and its coin offer box. Screens are opened the way the post-level
// choice opens them: top bar and key row hidden, coin counter shown, the
// screen's object activated, then its Init.
#pragma once

#include <set>
#include <string>

#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "core/ResourceUI.h"
#include "core/UIManager.h"
#include "engine/core/Ref.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "screens/GachaGame.h"
#include "core/HintUI.h"
#include "screens/LuckySkinUI.h"
#include "core/RewardUI.h"
#include "screens/SkinShopUI.h"
#include "sdk/GameADManager.h"

namespace offers {

using gacha::Json;

inline const std::string kLucky = "/Canvas/LuckySkinUI";
inline const std::string kLuckyPanel = kLucky + "/Panel";
inline const std::string kSkinShop = "/Canvas/SkinShopUI";
inline const std::string kSkinShopPanel = kSkinShop + "/Panel";
inline const std::string kCoinBox = "/Canvas/HintMessageBoxUI";
inline const std::string kCoinBoxPanel = kCoinBox + "/Panel";
inline const std::string kPopup = "/Canvas/RewardUI";

class OfferGame : public gacha::GachaGame {
protected:
    void SetUp() override {
        CloseLeftViews();
        gacha::GachaGame::SetUp();
        level_ = SceneMangment::Instance()->CurrentLevel();
        ASSERT_TRUE(level_.Get());
    }
    void TearDown() override {
        gacha::GachaGame::TearDown();
        CloseLeftViews();
    }
    // A new run of the game on fresh data.
    void Restart() {
        gacha::GachaGame::TearDown();
        CloseLeftViews();
        gacha::GachaGame::SetUp();
        NewLevelSeen();
    }
    // The UI manager lives for the process; a screen another test left open
    // would still count as showing here.
    static void CloseLeftViews() {
        UIManager& ui = UIManager::Instance();
        for (std::string name : std::vector<std::string>(ui.showingViews())) ui.CloseUI(name);
    }

    void BetweenLevels() {
        GameManager* gm = GameManager::Instance();
        gm->Obj_top->SetActive(false);
        ResourceUI* res = ResourceUI::Instance();
        res->ChangKeyRootState(false);
        res->txt_coin->gameObject()->SetActive(true);
    }
    // Opens the lucky skin screen in a mode and lets it grow in.
    void OpenLucky(LuckyType mode) {
        BetweenLevels();
        GameManager::Instance()->Obj_luckySkinUI->SetActive(true);
        LuckySkinUI::Instance()->Init(mode);
        Do("wait 0.6");
    }
    void OpenSkinShop() {
        BetweenLevels();
        GameManager::Instance()->Obj_skinShopUI->SetActive(true);
        SkinShopUI::Instance()->Init();
        Do("wait 0.6");
    }

    // A tap the player can make: the button is on top where the finger goes.
    void Tap(const std::string& path) {
        Json j = Do("tap " + path);
        EXPECT_TRUE(j.value("reached", false)) << path << " could not be pressed: " << j.dump();
    }
    bool Reachable(const std::string& path) { return Do("tap " + path).value("reached", false); }
    // A rewarded video from its button to its end (the simulator's countdown).
    void WatchVideo(const std::string& button) {
        Tap(button);
        Do("wait 7");
    }
    void ConfirmPopup() {
        ASSERT_TRUE(Shown(kPopup));
        Tap(kPopup + "/root/btn_confim");
        Do("wait 0.6");
    }

    // Whether the level on screen at the start (or at the last NewLevelSeen)
    // has been replaced by another one.
    bool LevelReplaced() { return !level_.Get() && SceneMangment::Instance()->CurrentLevel(); }
    void NewLevelSeen() { level_ = SceneMangment::Instance()->CurrentLevel(); }

    static std::shared_ptr<Assets::Config::ShopData> Item(uint32_t id) {
        return ConfigManager::Instance().ShopData->GetData(id);
    }
    static bool Owned(uint32_t id) { return Item(id)->Had == 1; }
    // Leaves exactly `keep` unowned among the skins of a buy type.
    static void OwnAllBut(BuyType type, const std::set<uint32_t>& keep) {
        for (const auto& d : ConfigManager::Instance().GetShopDataByType(static_cast<int>(type), true))
            if (!keep.count(d->ID)) ConfigManager::Instance().SaveShopConfig(d->ID);
    }
    void SetCoins(int n) { PlayerData::Instance()->SetPlayerCoin(n - Coins()); }
    std::string Toast() {
        HintUI* hints = HintUI::Instance();
        if (!hints || hints->_hintItems.empty()) return "";
        HintItem* item = hints->_hintItems.front().Get();
        return item && item->Txt_info ? item->Txt_info->text() : "";
    }
    bool Listed(const std::string& screen) {
        for (const auto& v : UIManager::Instance().showingViews())
            if (v.find(screen) != std::string::npos) return true;
        return false;
    }
    int Interstitials(const std::string& reason) { return SdkCount("loadAndShowInterstitialVideoAd", {reason}); }
    int VideoRequests(const std::string& scene) { return SdkCount("loadAndShowRewardVideoAD", {scene}); }
    int Analytics(const std::string& event) { return SdkCount("CustomEvent", {event}); }
    RewardUI* Popup() { return RewardUI::Instance(); }

    engine::Ref<engine::GameObject> level_;
};

}  // namespace offers
