// BackgroundColor: the backdrop of the main scene (object "Backgound"). Picks
// one of its materials at random when created and at every level start, and
// colours the top strip to match.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

class BackgroundColor : public engine::Component {
    CUPDROP_COMPONENT(BackgroundColor)
public:
    static void Reflect(engine::TypeBuilder<BackgroundColor>& t);

    // The component on "Backgound", found the first time and then held.
    static BackgroundColor* Instance();

    engine::Ref<engine::Image> img_topMask;
    std::vector<engine::MaterialPtr> BackgoundColors;

    void Awake() override;
    void RandomColor();

private:
    static inline engine::Ref<BackgroundColor> m_Instance;
};
