// ShopData: one shop item, a character skin or a pin skin, with the player's
// ownership (Had). ShopDataConfig is its table.
#pragma once

#include <cstdint>
#include <string>

#include "config/ConfigBase.h"
#include "config/RecordField.h"

namespace Assets::Config {

class ShopData : public ConfigDataBase {
public:
    static constexpr const char* kShortName = "ShopData";

    uint32_t ID = 0;
    std::string Describe_CN;
    std::string Describe_EN;
    // Picture under "Image/Model/" and model under "prefab/Model/".
    std::string Icon;
    std::string Model;
    uint32_t BuyType = 0;  // a ::BuyType value
    uint32_t Price = 0;    // coins, for BuyType 1
    uint32_t Type = 0;     // a ::ShopType value
    uint32_t Had = 0;      // 1 when owned

    uint32_t Key() const override { return ID; }
    // Describe_CN when the player's language is Chinese, else Describe_EN.
    const std::string& Name() const;

    static const RecordFields<ShopData>& Fields() {
        static const RecordFields<ShopData> fields{
            {"ID", &ShopData::ID},       {"Describe_CN", &ShopData::Describe_CN},
            {"Describe_EN", &ShopData::Describe_EN}, {"Icon", &ShopData::Icon},
            {"Model", &ShopData::Model}, {"BuyType", &ShopData::BuyType},
            {"Price", &ShopData::Price}, {"Type", &ShopData::Type},
            {"Had", &ShopData::Had},
        };
        return fields;
    }
};

class ShopDataConfig : public ConfigBase<ShopData> {
public:
    static constexpr const char* kShortName = "ShopDataConfig";
};

}  // namespace Assets::Config
