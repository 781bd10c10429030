// HintItem: one toast on screen. It fades in, stays MAX_DISPLAY_TIME seconds of
// game time, then fades out while flying up and hands itself to its callback
// (HintUI takes it back for reuse). A newer toast may end it earlier.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class HintItem : public engine::Component {
    CUPDROP_COMPONENT(HintItem)
public:
    static void Reflect(engine::TypeBuilder<HintItem>& t);

    static constexpr float MAX_DISPLAY_TIME = 2.0f;
    static constexpr float inAniTime = 0.1f;
    static constexpr float outAniTime = 0.3f;
    // How far a toast flies up while it fades out.
    static constexpr float kFlyHeight = 200.0f;

    using Callback = std::function<void(HintItem*)>;

    // Showing and counting its display time.
    bool isUsed = false;
    // Game clock when it was filled.
    float currentTime = 0;
    engine::Ref<engine::Image> Img_BG;
    engine::Ref<engine::Text> Txt_info;
    engine::Ref<engine::Image> Img_ItemIcon;
    engine::Ref<engine::Text> Txt_info2;
    // Fading out and flying away.
    bool isEnd = false;
    Callback hideCallBack;

    // Fills the toast (all parts transparent) and starts its fade-in. Without
    // iconName the icon row is hidden and the text sits centred.
    void SetInfo(const std::string& info, const std::string& iconName = "", const std::string& Info2 = "",
                 Callback callback = {});
    void StartAnimation();
    // Fades out and flies up; at the end the object is hidden and callbcak
    // gets it. Ending again restarts the end, so the callback still runs once.
    void EndAnimation(Callback callbcak);

    void FixedUpdate() override;

private:
    void FadeParts(float alpha, float duration);
    void StopAnimations();

    std::vector<engine::Tween> tweens_;
};
