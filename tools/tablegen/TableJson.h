// Tables to and from the JSON form authors edit (content/tables/*.json): an
// array of records, each an object of the record's fields by name. Missing
// fields take 0, false or the empty text; unknown fields, values of the wrong
// type or range, a repeated ID and asset names that would leave their folder
// are errors naming the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tablegen {

// The record short names the tool knows: "ShopData", "BoxData", ...
const std::vector<std::string>& TableNames();

// `table` is a record short name; throws std::runtime_error.
std::vector<uint8_t> Pack(const std::string& table, const nlohmann::json& records);
// Any table stream the game reads; throws nrbf::Error or std::runtime_error.
nlohmann::json Dump(const std::vector<uint8_t>& bytes, std::string* table = nullptr);

}  // namespace tablegen
