// TestConfigData: the sample record ConfigUseSample logs. TestConfigDataConfig
// is its table.
#pragma once

#include <cstdint>
#include <string>

#include "config/ConfigBase.h"
#include "config/RecordField.h"

namespace Assets::Config {

class TestConfigData : public ConfigDataBase {
public:
    // TableStream puts "Assets.Config." in front of this to get the class name in the stream, so
    // changing it makes existing streams unreadable.
    static constexpr const char* kShortName = "TestConfigData";

    uint32_t ID = 0;
    std::string Name;
    std::string Content;

    uint32_t Key() const override { return ID; }
    void DeserializeMember() override;

    // Reading finds members by these names and writing follows this order, so both are part of the
    // stored format.
    static const RecordFields<TestConfigData>& Fields() {
        static const RecordFields<TestConfigData> fields{
            {"ID", &TestConfigData::ID}, {"Name", &TestConfigData::Name}, {"Content", &TestConfigData::Content}};
        return fields;
    }
};

class TestConfigDataConfig : public ConfigBase<TestConfigData> {
public:
    static constexpr const char* kShortName = "TestConfigDataConfig";
};

}  // namespace Assets::Config
