// BoxData: one coin prize of the reward draws. Type 1: a chest-room coin
// prize, weighted by Rate; 2: the chest room's fallback big prize; 3: a coin
// prize of the level-complete and lucky screens. BoxDataConfig is its table.
#pragma once

#include <cstdint>

#include "config/ConfigBase.h"
#include "config/RecordField.h"

namespace Assets::Config {

class BoxData : public ConfigDataBase {
public:
    static constexpr const char* kShortName = "BoxData";

    uint32_t ID = 0;
    int32_t Num = 0;
    int32_t Rate = 0;
    int32_t Type = 0;

    uint32_t Key() const override { return ID; }

    static const RecordFields<BoxData>& Fields() {
        static const RecordFields<BoxData> fields{
            {"ID", &BoxData::ID}, {"Num", &BoxData::Num}, {"Rate", &BoxData::Rate}, {"Type", &BoxData::Type}};
        return fields;
    }
};

class BoxDataConfig : public ConfigBase<BoxData> {
public:
    static constexpr const char* kShortName = "BoxDataConfig";
};

}  // namespace Assets::Config
