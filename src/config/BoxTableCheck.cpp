/*
 * Goes through the table once and throws on the first record that breaks a rule, naming it in the
 * message. The same pass gathers what no single record can show, the presence of types 2 and 3 and
 * the type 1 weight total, which is judged after the loop.
 */
#include "config/BoxTableCheck.h"

#include <fmt/format.h>

#include "engine/core/Reflection.h"

void CheckBoxTable(Assets::Config::BoxDataConfig& table, const std::string& where) {
    auto refuse = [&](const std::string& why) { throw engine::LoadError(fmt::format("{}: refused, {}", where, why)); };
    const auto& records = table.GetDataList();
    bool best = false, levelPrize = false;
    // 64 bits wide, since 3000 records at the top weight of 1000000 add up to 3000000000, past
    // INT32_MAX, and must still compare correctly.
    int64_t tierWeight = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = *records[i];
        if (r.Num < 0 || r.Num > BoxTableLimits::kMaxNum)
            refuse(fmt::format("record {} pays {} coins; a prize pays 0 to {}", r.ID, r.Num, BoxTableLimits::kMaxNum));
        if (r.Rate < 0 || r.Rate > BoxTableLimits::kMaxRate)
            refuse(fmt::format("record {} has the weight {}; a weight is 0 to {}", r.ID, r.Rate, BoxTableLimits::kMaxRate));
        // Goes by position, not by ID.
        if (i < 3 && r.Type != 1)
            refuse(fmt::format("record {} is of type {}; the first three records are the chest room's coin tiers (type 1)",
                               r.ID, r.Type));
        if (r.Type == 1) tierWeight += r.Rate;
        best = best || r.Type == 2;
        levelPrize = levelPrize || r.Type == 3;
    }
    if (records.size() < 3)
        refuse(fmt::format("{} records; the first three must be the chest room's coin tiers (type 1)", records.size()));
    if (!best) refuse("no record of type 2 (the chest room's best coin prize)");
    if (!levelPrize) refuse("no record of type 3 (the coin prize of the level-complete and lucky screens)");
    if (tierWeight > INT32_MAX) refuse(fmt::format("the type 1 weights add up to {}, more than a 32-bit total", tierWeight));
}
