// Remote configuration integers as the game uses them. The SDK hands back
// whatever the server sent, so every count and period the game reads goes
// through here: a value outside the range its rule can use is clamped into it
// and logged once (again only when the value changes). Every integer the game
// reads is a level mark, a period in levels, a number of presses or coins, or
// the prize bar's divisor, none of which can be negative: a negative one reads as 0,
// which each rule then takes as its own zero (a substitute where it has one).
#pragma once

#include <cstdint>
#include <limits>
#include <string>

class InlandSdkTools;

namespace remote_config {

// `GetConfigInt(key)` clamped to [min, max]; 0 without a bridge.
int32_t Int(InlandSdkTools* sdk, const std::string& key, int32_t min = 0,
            int32_t max = std::numeric_limits<int32_t>::max());

// Forgets which values were logged (tests).
void ResetLog();

}  // namespace remote_config
