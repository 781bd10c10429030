// RectMask2D: clips everything below it (and its own graphics) to its
// rectangle, for drawing and for the pointer; a scroll view's viewport carries
// one. Nested masks intersect. The clip is the mask's screen-aligned bounds.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {
    CUPDROP_COMPONENT(RectMask2D)
};

}  // namespace engine
