// AdmobManager: placeholder for an ad network this game does not use.
#pragma once

#include "engine/core/Component.h"

class AdmobManager : public engine::Component {
    CUPDROP_COMPONENT(AdmobManager)
};
