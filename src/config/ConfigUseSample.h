// ConfigUseSample: a diagnostic component that logs its sample table when it
// starts. Both tables are handed to it from outside.
#pragma once

#include <memory>

#include "config/ConstStringData.h"
#include "config/TestConfigData.h"
#include "engine/core/Component.h"

class ConfigUseSample : public engine::Component {
    CUPDROP_COMPONENT(ConfigUseSample)
public:
    std::shared_ptr<Assets::Config::ConstStringDataConfig> ConstStringData;
    std::shared_ptr<Assets::Config::TestConfigDataConfig> TestConfigData;

    // One line per sample record ("ID Content  Name"), then the first record
    // looked up again by its key ("ID Content Name").
    void Start() override;
};
