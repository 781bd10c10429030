// Tables to and from the JSON form authors edit (content/tables/*.json): an
// array of records, each an object of the record's fields by name. Missing
// fields take 0, false or the empty text (null is a null text, as a C#
// string can be); unknown fields, values of the wrong
// type or range, a repeated ID and asset names that would leave their folder
// are errors naming the record.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tablegen {

// The record short names the tool knows: "ShopData", "BoxData", ...
const std::vector<std::string>& TableNames();

// `table` is a record short name; throws std::runtime_error.
std::vector<uint8_t> Pack(const std::string& table, const nlohmann::json& records);
// Any table stream the game reads, as the JSON form with each record's fields
// in declared order; a null text is JSON null. Throws nrbf::Error or
// std::runtime_error; `table` gets the record short name.
void DumpTo(std::span<const uint8_t> bytes, std::ostream& out, std::string* table = nullptr);
nlohmann::ordered_json Dump(std::span<const uint8_t> bytes, std::string* table = nullptr);

}  // namespace tablegen
