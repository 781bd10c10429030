// Easing curves: each maps progress 0..1 to eased progress, 0 at 0 and 1 at 1
// (Back and Elastic overshoot in between). OutQuad is the tweens' default.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// t is clamped to 0..1.
float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace engine
