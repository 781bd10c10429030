// RewardUI: the popup that presents a prize just received: a character skin
// (kind 1), a pin skin (kind 2) or coins (kind 3). The paying screen has
// already granted it; the popup only shows it, and confirming a skin equips it.
//
//   RewardUI::Instance()->Init({RewardUI::Param(2), RewardUI::Param(skinId), RewardUI::Param(false)});
//   GameManager::Instance()->Obj_RewardUI->SetActive(true);
//
// Init's values are read through their text form, as [kind, id or coin
// amount, optional show-backdrop]; one that does not parse throws
// std::invalid_argument (std::out_of_range when out of range or missing).
#pragma once

#include <cstdint>
#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "core/RibbonCover.h"

class RewardUI : public engine::Component {
    CUPDROP_COMPONENT(RewardUI)
public:
    static void Reflect(engine::TypeBuilder<RewardUI>& t);

    // One value of Init, kept in its text form (booleans as "True" / "False").
    struct Param {
        std::string text;
        template <std::integral T>
            requires(!std::same_as<T, bool>)
        Param(T v) : text(std::to_string(v)) {}
        Param(bool v) : text(v ? "True" : "False") {}
        Param(std::string v) : text(std::move(v)) {}
        Param(const char* v) : text(v ? v : "") {}
    };

    static constexpr int kKindModel = 1;
    static constexpr int kKindPin = 2;
    static constexpr int kKindCoin = 3;
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kClosedScale = 0.5f;

    engine::Ref<engine::GameObject> Obj_modelRoot;
    engine::Ref<engine::Image> Img_model;
    engine::Ref<engine::GameObject> Obj_pinRoot;
    engine::Ref<engine::Image> Img_pin;
    engine::Ref<engine::GameObject> Obj_coinRoot;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Button> btn_confim;
    engine::Ref<engine::Image> bg;
    // The body, grown by the opening and shrunk by the closing.
    engine::Ref<engine::Transform> root;
    // Dimmed full-screen backdrop.
    engine::Ref<engine::GameObject> Obj_bg;
    // Told once, after the next confirm.
    std::function<void()> act_afterConfim;

    // The shop item ID, or the amount for coins.
    uint32_t curSkinId = 0;
    int32_t curSkinType = 0;
    bool showBg = true;

    // The popup on GameManager's Obj_RewardUI (found while it is hidden too).
    static RewardUI* Instance();

    // Fills the popup; the caller then shows its object. Without afterConfim
    // an earlier callback that has not run yet stays.
    void Init(const std::vector<Param>& objs, std::function<void()> afterConfim = {});
    // The confirm button: hides the popup, equips a skin prize, then runs the
    // callback given to Init.
    // Told the item id (or coin amount) after each confirm; the shop hooks
    // itself here to refresh that item's cell.
    std::function<void(uint32_t)> onItemConfirmed;
    void ConfimOnClick();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The slot a skin prize goes to: its shop item's type, or the kind as given.
    int32_t SkinKind() const;

private:
    void ShowOnly(engine::GameObject* group);
    void ScaleRoot(float to, std::function<void()> done);

    static inline engine::Ref<RewardUI> m_Instance;
    engine::Tween rootTween_;
    // Title ribbons of the screens under the popup, hidden while it shows.
    RibbonCover ribbons_;
};
