// GachaUI: the chest room. It opens after a won level when the player holds
// three keys or more: nine closed chests, the room's best prize at the top,
// the key row. Each tapped chest spends a key; out of keys the player may
// watch a video for three more or give up; with all nine open only Continue
// is left. Leaving opens the level-complete screen.
//
// Instance() takes the component from GameManager's Obj_gachaUI on first use.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/BoxItem.h"

class GachaUI : public engine::Component {
    CUPDROP_COMPONENT(GachaUI)
public:
    static void Reflect(engine::TypeBuilder<GachaUI>& t);

    static constexpr const char* kScene = "gacha";
    static constexpr uint32_t kAdNotReadyText = 31;  // "广告还没准备好"
    static constexpr int kKeysPerVideo = 3;
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kBgAlpha = 0.5f;
    static constexpr float kRawBgAlpha = 65.0f / 255.0f;

    // Scene references, in declared order.
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::RawImage> rawImg_bg;
    engine::Ref<engine::Image> Img_bestModel;
    engine::Ref<engine::GameObject> Obj_bestCoin;
    engine::Ref<engine::Text> txt_coinNum;
    engine::Ref<engine::Transform> trans_boxParent;
    engine::Ref<engine::Button> btn_Ad;
    engine::Ref<engine::Button> btn_giveUp;
    engine::Ref<engine::Button> btn_continute;
    engine::Ref<engine::GameObject> Obj_keyRoot;
    std::vector<engine::Ref<engine::Toggle>> list_keys;
    std::vector<engine::Ref<BoxItem>> list_boxs;

    // The key video was asked for this visit while none could be shown.
    bool showedGachaAD = false;
    // Game time of the last accepted press of btn_Ad.
    float adTime = 0;

    static GachaUI* Instance();

    // Fills the room for a new visit.
    void Init();
    // Buttons and key row from the keys held and the chests opened.
    void UpdateState();
    void Btn_AdOnClick();
    void Btn_giveUp();
    void GachaAwardVideoCallBack(const std::string& state);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline engine::Ref<GachaUI> m_Instance;

    bool AllOpen() const;
    void AnimateBackdrops(float bgAlpha, float rawAlpha, float seconds);
};
