// Small string helpers for table text. Only ReplaceNewLineSymbol is used by
// the running game (the text fix-ups); the rest are offered to table code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ConfigParse {
public:
    // Backslash-n, then "/n", each become a line break.
    static std::string ReplaceNewLineSymbol(std::string_view str);
    // Empty (a null text reads as empty), or exactly "0".
    static bool StringIsNull(std::string_view str) { return str.empty() || str == "0"; }
    // Without its first and last character when it begins with a double quote.
    // A lone quote gives the empty text.
    static std::string DelQuotationMarks(std::string_view str);
    // None when StringIsNull; otherwise the pieces between `factor`s, the last
    // dropped when empty.
    static std::optional<std::vector<std::string>> ToStringList(std::string_view str, char factor = ',');
    // The non-empty pieces as numbers. A piece that is not one throws
    // std::invalid_argument (std::out_of_range when too large).
    static std::vector<int32_t> ToIntList(std::string_view str, char factor = ',');
    static std::vector<uint32_t> ToUintList(std::string_view str, char factor = ',');
};
