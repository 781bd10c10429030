// ButtonEffect: the endless rock and pulse of buttons that ask for attention.
// The tweens keep running while the button is hidden; showing or hiding it
// puts it back at 5 degrees so it rocks between 5 and -5.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

class ButtonEffect : public engine::Component {
    CUPDROP_COMPONENT(ButtonEffect)
public:
    static void Reflect(engine::TypeBuilder<ButtonEffect>& t);

    engine::Tween rotateTween;
    engine::Tween scareTween;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool rotateMade_ = false;
    bool scaleMade_ = false;
};
