// GachaPoolItem: one entry of the chest room's prize pool, and a slot (ID 1
// to 9) of the persisted box table. GachaPoolItemConfig is its table.
#pragma once

#include <cstdint>
#include <string>

#include "config/ConfigBase.h"
#include "config/RecordField.h"

namespace Assets::Config {

class GachaPoolItem : public ConfigDataBase {
public:
    static constexpr const char* kShortName = "GachaPoolItem";

    uint32_t ID = 0;
    bool isCoin = false;
    uint32_t modelId = 0;  // the shop item won, when not coins
    std::string modelImg;  // that item's Icon
    int32_t num = 0;       // coins, when isCoin
    bool isGet = false;

    uint32_t Key() const override { return ID; }

    static const RecordFields<GachaPoolItem>& Fields() {
        static const RecordFields<GachaPoolItem> fields{
            {"ID", &GachaPoolItem::ID},       {"isCoin", &GachaPoolItem::isCoin},
            {"modelId", &GachaPoolItem::modelId}, {"modelImg", &GachaPoolItem::modelImg},
            {"num", &GachaPoolItem::num},     {"isGet", &GachaPoolItem::isGet},
        };
        return fields;
    }
};

class GachaPoolItemConfig : public ConfigBase<GachaPoolItem> {
public:
    static constexpr const char* kShortName = "GachaPoolItemConfig";
};

}  // namespace Assets::Config
