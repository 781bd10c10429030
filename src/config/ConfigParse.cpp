/*
 * Cleans up text values and splits them at a separator into lists of strings or numbers. Both
 * number lists go through one template, which splits with ToStringList and parses piece by piece;
 * a piece that is no valid number throws, so the caller gets no partial list.
 */
#include "config/ConfigParse.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/CharConv.h"

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Resumes behind the inserted text, so what was just put in is not searched again.
        pos += to.size();
    }
    return text;
}

// Surrounding blanks are allowed, as the table authors' number parser allows them.
template <class N>
N ParseNumber(std::string_view piece) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    N value{};
    auto [end, ec] = engine::FromChars(piece.data(), piece.data() + piece.size(), value);
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("number out of range: \"" + std::string(piece) + "\"");
    // The number must use up the whole piece: "12a" stops at the "a" and throws, as does a piece
    // of blanks only, which is empty after trimming.
    if (ec != std::errc() || end != piece.data() + piece.size() || piece.empty())
        throw std::invalid_argument("not a number: \"" + std::string(piece) + "\"");
    return value;
}

// A null result of the split gives an empty list, and empty pieces are skipped: "1,,3" split at
// ',' gives 1 and 3.
template <class N>
std::vector<N> ToNumberList(std::string_view str, char factor) {
    std::vector<N> out;
    if (auto pieces = ConfigParse::ToStringList(str, factor))
        for (const std::string& piece : *pieces)
            if (!piece.empty()) out.push_back(ParseNumber<N>(piece));
    return out;
}

}  // namespace

std::string ConfigParse::ReplaceNewLineSymbol(std::string_view str) {
    return ReplaceAll(ReplaceAll(std::string(str), "\\n", "\n"), "/n", "\n");
}

std::string ConfigParse::DelQuotationMarks(std::string_view str) {
    if (str.empty() || str.front() != '"') return std::string(str);
    // A lone quotation mark has nothing inside, and size() - 2 below would wrap around.
    if (str.size() < 2) return {};
    return std::string(str.substr(1, str.size() - 2));
}

std::optional<std::vector<std::string>> ConfigParse::ToStringList(std::string_view str, char factor) {
    if (StringIsNull(str)) return std::nullopt;
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = str.find(factor, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(str.substr(start));
            break;
        }
        pieces.emplace_back(str.substr(start, end - start));
        start = end + 1;
    }
    // Drops a single empty piece at the end: "a,b," gives a and b, while "a,b,," still keeps one
    // empty piece.
    if (pieces.back().empty()) pieces.pop_back();
    return pieces;
}

std::vector<int32_t> ConfigParse::ToIntList(std::string_view str, char factor) {
    return ToNumberList<int32_t>(str, factor);
}

std::vector<uint32_t> ConfigParse::ToUintList(std::string_view str, char factor) {
    return ToNumberList<uint32_t>(str, factor);
}
