// Product: one thing the store sells for real money.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Product {
    std::string productId;    // the table key and the id the SDK's callbacks carry
    std::string productType;  // not used by the game
    std::string productName;  // sent to the SDK and logged
    std::string productDesc;
    // Never set by the factory. The bridge has no null strings, so an absent
    // category reaches the SDK as "".
    std::optional<std::string> productCategory;
    int32_t price = 0;  // SDK currency units; added to the paid total on delivery
    int32_t num = 0;    // not used by the game
};
