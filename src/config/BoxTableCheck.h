// The packaged box table is checked when it is loaded: the draws rely on its
// shape (the chest room's three coin tiers first, a best prize, a coin prize
// for the level-complete and lucky screens) and on amounts that make sense.
#pragma once

#include <string>

#include "config/BoxData.h"

struct BoxTableLimits {
    // Coins of one prize and weight of one tier; the packaged table pays at
    // most 500 and weighs at most 100.
    static constexpr int32_t kMaxNum = 1000000;
    static constexpr int32_t kMaxRate = 1000000;
};

// Throws engine::LoadError naming `where` and the record when the table breaks
// a rule.
void CheckBoxTable(Assets::Config::BoxDataConfig& table, const std::string& where);
