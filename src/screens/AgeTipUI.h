// AgeTipUI: the age notice, a static panel of the game's suitable age and
// play-time advice. While it shows it is registered with the UI manager, so
// the container cannot be turned behind it.
//
// Instance() takes the component from GameManager's Obj_AgeTipUI on first use.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

class AgeTipUI : public engine::Component {
    CUPDROP_COMPONENT(AgeTipUI)
public:
    static void Reflect(engine::TypeBuilder<AgeTipUI>& t);

    engine::Ref<engine::Button> Btn_BtnClose;

    static AgeTipUI* Instance();

    void BtnEvnt_BtnClose();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline engine::Ref<AgeTipUI> m_Instance;
    static constexpr float kShowSeconds = 0.3f;
    float dimAlpha_ = -1;  // the backdrop's designed alpha, read on the first showing
};
