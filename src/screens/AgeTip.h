// AgeTip: the age-notice button of the play screen; a press shows the notice
// (GameManager's Obj_AgeTipUI). The button on its own object is wired when
// it is created.
#pragma once

#include "engine/core/Component.h"

class AgeTip : public engine::Component {
    CUPDROP_COMPONENT(AgeTip)
public:
    static void Reflect(engine::TypeBuilder<AgeTip>& t);

    void OnClick_AgeTip();

    void Awake() override;
};
