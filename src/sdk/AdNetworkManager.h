// AdNetworkManager: placeholder for a second ad network this game does not use.
#pragma once

#include "engine/core/Component.h"

class AdNetworkManager : public engine::Component {
    CUPDROP_COMPONENT(AdNetworkManager)
};
