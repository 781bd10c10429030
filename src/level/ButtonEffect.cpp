/*
 * Builds two endless yoyo tweens on the button's transform, one for rotation and one for scale;
 * the made flags keep a repeated Awake from stacking a second pair.
 */
#include "level/ButtonEffect.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

void ButtonEffect::Reflect(engine::TypeBuilder<ButtonEffect>&) {}

void ButtonEffect::Awake() {
    if (!rotateMade_) {
        rotateTween = engine::Tween::LocalRotate(transform(), engine::Vector3{0, 0, -5}, 0.2f, engine::RotateMode::Fast)
                          .SetLoops(-1, engine::LoopType::Yoyo);
        rotateMade_ = true;
    }
    if (!scaleMade_) {
        scareTween = engine::Tween::Scale(transform(), 1.1f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
        scaleMade_ = true;
    }
}

// Both handlers reset only the rotation; the scale stays wherever the pulse left it.
void ButtonEffect::OnEnable() { transform()->SetLocalEulerAngles(engine::Vector3{0, 0, 5}); }
void ButtonEffect::OnDisable() { transform()->SetLocalEulerAngles(engine::Vector3{0, 0, 5}); }
