// BoxItemAnimator: the animator of a closed chest graphic. It holds boolean
// parameters by name; switching "open" on plays the opening (the body
// squashes, the lid flies up and tilts back, a glow swells behind), made of
// tweens on the chest's parts.
//
// Like an animator coming back to its entry state, it forgets its parameters
// and returns to the closed pose each time its object is shown anew, so a
// chest hidden after opening shows closed at the next visit without anyone
// setting "open" back.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

class BoxItemAnimator : public engine::Component {
    CUPDROP_COMPONENT(BoxItemAnimator)
public:
    static void Reflect(engine::TypeBuilder<BoxItemAnimator>& t);

    static constexpr const char* kOpen = "open";

    // The chest's parts (scene-assigned; any may be missing).
    engine::Ref<engine::Transform> body;
    engine::Ref<engine::Transform> lid;
    engine::Ref<engine::Image> glow;
    // Length of the opening; the chest shows its prize 0.45 s after the tap.
    float openSeconds = 0.4f;

    void SetBool(const std::string& name, bool value);
    // False for a parameter never set since the object was last shown.
    bool GetBool(const std::string& name) const;
    // The opening has been started and has not been reset since.
    bool isOpening() const { return opening_; }

    void Awake() override;
    void OnEnable() override;

private:
    void PlayOpen();
    void ShowClosed();
    void KillTweens();

    std::map<std::string, bool> params_;
    bool opening_ = false;
    bool poseKept_ = false;
    engine::Vector3 bodyScale_{1, 1, 1};
    engine::Vector3 lidPosition_;
    engine::Quaternion lidRotation_;
    engine::Color glowColor_;
};
