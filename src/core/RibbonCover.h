// RibbonCover: another screen's title ribbon beside a popup's own reads as two
// titles stacked. While a popup shows, the ribbons of the screens drawn under
// it that meet its body or its ribbon are hidden, and put back when it closes.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class RibbonCover {
public:
    // popup: the popup's own screen object (a child of the canvas); body: the
    // part that scales in, judged at its full size, with its "Ribbon" child.
    // A screen may open under the popup after it, so popups call this every
    // frame they show.
    void Hide(engine::Transform* popup, engine::Transform* body);
    void Restore();

private:
    std::vector<engine::Ref<engine::GameObject>> hidden_;
};
