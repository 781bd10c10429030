// LevelCompletedUI: the panel after a won level. It shows the level's coin
// reward and a prize bar that grows with every won level; a full bar offers a
// prize (an unowned box skin or coins) for a rewarded video. Leaving it credits
// the level's coins, advances the level counter and hands over to the bonus
// draw, or straight to the next level after a chest-room visit.
//
// The bar's percent and a pending prize are stored (PlayerData), so a prize
// drawn and left is offered again on a later visit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PlayerData;

namespace Assets::Config {
class ShopData;
class BoxData;
}  // namespace Assets::Config

class LevelCompletedUI : public engine::Component {
    CUPDROP_COMPONENT(LevelCompletedUI)
public:
    static void Reflect(engine::TypeBuilder<LevelCompletedUI>& t);

    engine::Ref<engine::Transform> tran_mask;
    engine::Ref<engine::Button> btn_Get;
    engine::Ref<engine::Button> btn_giveUp;
    engine::Ref<engine::Button> btn_continute;
    engine::Ref<engine::Text> txt_percent;
    engine::Ref<engine::Image> img_model;
    engine::Ref<engine::Transform> trans_coin;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Transform> trans_lvCoin;
    engine::Ref<engine::GameObject> particle_effect;
    engine::Ref<engine::Transform> trans_box;
    engine::Ref<engine::Text> txt_title;
    // The bar's drawn fill: a pill grown from the left as tran_mask's Y moves.
    engine::Ref<engine::Transform> barFill;

    float maskEndPos = 0;
    std::vector<std::shared_ptr<Assets::Config::ShopData>> shopDatasByType;
    std::vector<std::shared_ptr<Assets::Config::BoxData>> boxDatasByType;
    // Coins for a won level: a scene setting.
    int32_t getLvCoin = 0;
    bool showModel = false;
    engine::CoroutineHandle tempDelyClose;
    float getTime = 0;

    // The panel of GameManager's LvlCompletedMenu.
    static LevelCompletedUI* Instance();

    // Prepares the panel; called right after its object is shown.
    void Init();
    void Action_AtferTween();
    void Btn_GetOnClick();
    void Btn_giveUp();
    void Btn_ContinuteOnClick();
    void ResultAwardVideoCallBack(const std::string& state);

    // The bar's step in percent for the remote "levelPercent".
    static int Step();
    // Whether a prize is on offer now (Get pressed and paid would claim it).
    bool PrizeOffered() const { return prizeOffered_; }
    // The chest's lid is thrown open (a full bar, until the prize replaces it).
    bool ChestOpen() const { return chestOpen_; }
    // The share of the track the drawn fill covers, 0..1.
    float BarFillShown() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;

private:
    // The steps of Init.
    int TakePercent(PlayerData& data, std::string& boxParam);
    void RunBar(int percent, bool fresh);
    void OfferPendingPrize(const std::string& boxParam);
    void DrawPrize(PlayerData& data);
    engine::Coroutine FullPercent();
    engine::Coroutine DelayClose();
    void Confrim();
    void Leave();
    // Steps of every hiding: the level counter moves on (returns the new
    // count), and the SDK hears of the finished designed level.
    int AdvanceLevelCounter();
    void ReportLevelFinish(int n);
    void RevealPrize();
    void SetPercentText(int percent);
    void ShowSkinPicture(bool found, const std::string& icon);
    void ResetMask();
    bool Resumable(const std::string& boxParam) const;
    void UpdateBarFill();
    void OpenChest();
    void CloseChest();
    void PopIn(engine::Transform* t);
    void ShowBurst();

    engine::Tween lidTween_;
    engine::Tween burstTween_;
    engine::Tween burstSpin_;
    engine::Tween popTween_;
    engine::Vector2 lidClosedPos_;
    bool chestOpen_ = false;

    engine::Tween barTween_;
    engine::CoroutineHandle fullPercent_;
    bool prizeOffered_ = false;
    bool quitting_ = false;
    static inline engine::Ref<LevelCompletedUI> m_Instance;
};
