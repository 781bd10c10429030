/*
 * Converts tables between JSON and the game's binary stream, led in both directions by the field
 * list each record class gives through Fields(). Pack finds the table's row in Kinds() and calls
 * its PackTable, which turns the array into records with FromJson and serialises the filled table.
 * DumpTo goes the other way: it reads the bytes into a graph, picks the row by the root object's
 * class and lets DumpTable write record after record through ToJson. Dump parses that text again
 * for callers that want a JSON value.
 */
#include "TableJson.h"

#include <limits>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "config/AssetName.h"
#include "config/BoxData.h"
#include "config/ConstStringData.h"
#include "config/GachaPoolItem.h"
#include "config/NrbfReader.h"
#include "config/ShopData.h"
#include "config/TableStream.h"
#include "config/TestConfigData.h"

namespace tablegen {

namespace {

using namespace Assets::Config;
using nlohmann::json;
using nlohmann::ordered_json;

// Fields that name an asset in a folder of their own.
bool IsAssetField(const std::string& field) { return field == "Icon" || field == "Model" || field == "modelImg"; }

// `index` is the record's zero-based place in the array, not its ID, so the first record is
// reported as "record 0".
[[noreturn]] void Fail(size_t index, const std::string& what) {
    throw std::runtime_error("record " + std::to_string(index) + ": " + what);
}

// Walks the declared fields rather than the JSON keys, so of several bad values the one declared
// first is reported.
template <class R>
std::shared_ptr<R> FromJson(const json& j, size_t index) {
    if (!j.is_object()) Fail(index, "not an object");
    auto record = std::make_shared<R>();
    std::unordered_set<std::string> known;
    const auto& fields = R::Fields();
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto& field = fields[f];
        known.insert(field.name);
        auto it = j.find(field.name);
        // A missing field keeps what make_shared gave the new record.
        if (it == j.end()) continue;
        const json& v = *it;
        const std::string where = std::string(field.name) + ": ";
        // The kind decides which of the field's member pointers (u32, i32, b or str) is used.
        switch (field.kind) {
        case FieldKind::UInt32:
            // Compared in 64 bits before narrowing: 4294967296 is refused here, where a direct
            // conversion to uint32_t would wrap it to 0. A number written as 1.0 is a float to the
            // JSON library and is refused too.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<uint32_t>::max())
                Fail(index, where + "needs a whole number from 0 to 4294967295");
            (*record).*field.u32 = v.get<uint32_t>();
            break;
        case FieldKind::Int32:
            if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                v.get<int64_t>() > std::numeric_limits<int32_t>::max())
                Fail(index, where + "needs a whole number from -2147483648 to 2147483647");
            (*record).*field.i32 = v.get<int32_t>();
            break;
        case FieldKind::Bool:
            if (!v.is_boolean()) Fail(index, where + "needs true or false");
            (*record).*field.b = v.get<bool>();
            break;
        case FieldKind::String:
            // A C# null string, kept apart from the empty text.
            if (v.is_null()) {
                // The mark is kept by field position, the same `f` that ToJson asks IsNullText
                // about. A null for the other kinds fails their type checks.
                record->SetNullText(f, true);
                break;
            }
            if (!v.is_string()) Fail(index, where + "needs a text");
            (*record).*field.str = v.get<std::string>();
            // An empty asset name is let through without the plain-name check.
            if (IsAssetField(field.name) && !v.get<std::string>().empty() && !AssetName::IsPlain(v.get<std::string>()))
                Fail(index, where + "\"" + v.get<std::string>() + "\" is not a plain asset name");
            break;
        }
    }
    // Since missing fields are allowed, a misspelled name would otherwise pass unnoticed and leave
    // the real field at its default.
    for (const auto& [key, value] : j.items())
        if (!known.count(key)) Fail(index, "unknown field \"" + key + "\"");
    return record;
}

// Fields in declared order, as authors write them.
template <class R>
ordered_json ToJson(const R& record) {
    // ordered_json keeps insertion order; plain json would sort the fields by name.
    ordered_json j = ordered_json::object();
    const auto& fields = R::Fields();
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto& field = fields[f];
        switch (field.kind) {
        case FieldKind::UInt32: j[field.name] = record.*field.u32; break;
        case FieldKind::Int32: j[field.name] = record.*field.i32; break;
        case FieldKind::Bool: j[field.name] = record.*field.b; break;
        case FieldKind::String:
            // The null mark counts only while the text is empty, so a record that is marked null
            // but holds text still dumps its text.
            if (record.IsNullText(f) && (record.*field.str).empty())
                j[field.name] = nullptr;
            else
                j[field.name] = record.*field.str;
            break;
        }
    }
    return j;
}

// The first bad record throws, so a stream is returned only when the whole array was accepted.
template <class Table>
std::vector<uint8_t> PackTable(const json& records) {
    using R = typename Table::Record;
    if (!records.is_array()) throw std::runtime_error("a table is a JSON array of records");
    Table table;
    for (size_t i = 0; i < records.size(); ++i) {
        auto record = FromJson<R>(records[i], i);
        // Checked before adding, so the error names the later of the two records.
        if (table.m_Datas.Contains(record->Key()))
            Fail(i, "ID " + std::to_string(record->Key()) + " is already used by an earlier record");
        table.AddData(record);
    }
    return TableStream::Write(table);
}

// One record at a time, so the JSON never exists whole besides the table.
template <class Table>
void DumpTable(const nrbf::Graph& graph, std::ostream& out) {
    const auto table = TableStream::FromGraph<Table>(graph);
    out << "[";
    bool first = true;
    for (const auto& entry : table->m_Datas) {
        // For "{\n" the newline is at 1, the two spaces go to 2 and 3, and the search resumes at
        // 4. Newlines inside texts are escaped by dump(), so only layout lines are indented.
        std::string text = ToJson(*entry.second).dump(2);
        // Indented one level, inside the array.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) text.insert(at + 1, "  ");
        // The separator comes before each record, so none trails the last one; a table without
        // records gives "[]".
        out << (first ? "\n  " : ",\n  ") << text;
        first = false;
    }
    out << (first ? "]" : "\n]");
}

// The templates' instances are held as plain function pointers, which lets tables of different
// types share one list.
struct Kind {
    std::string name;
    std::vector<uint8_t> (*pack)(const json&);
    void (*dump)(const nrbf::Graph&, std::ostream&);
    std::string tableClass;
};

// Built on the first call. TableNames, Pack and DumpTo all work from these rows, so a table added
// here is known to all three.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds{
        {ShopData::kShortName, &PackTable<ShopDataConfig>, &DumpTable<ShopDataConfig>, ShopDataConfig::kShortName},
        {BoxData::kShortName, &PackTable<BoxDataConfig>, &DumpTable<BoxDataConfig>, BoxDataConfig::kShortName},
        {GachaPoolItem::kShortName, &PackTable<GachaPoolItemConfig>, &DumpTable<GachaPoolItemConfig>,
         GachaPoolItemConfig::kShortName},
        {ConstStringData::kShortName, &PackTable<ConstStringDataConfig>, &DumpTable<ConstStringDataConfig>,
         ConstStringDataConfig::kShortName},
        {TestConfigData::kShortName, &PackTable<TestConfigDataConfig>, &DumpTable<TestConfigDataConfig>,
         TestConfigDataConfig::kShortName},
    };
    return kinds;
}

}  // namespace

const std::vector<std::string>& TableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Kind& k : Kinds()) n.push_back(k.name);
        return n;
    }();
    return names;
}

std::vector<uint8_t> Pack(const std::string& table, const json& records) {
    // Either the record's short name or the table class's short name selects the row.
    for (const Kind& k : Kinds())
        if (k.name == table || k.tableClass == table) return k.pack(records);
    throw std::runtime_error("unknown table \"" + table + "\"");
}

void DumpTo(std::span<const uint8_t> bytes, std::ostream& out, std::string* table) {
    const nrbf::Graph graph = nrbf::Reader(bytes).Read();
    const nrbf::Node& root = graph.Root();
    // The class is looked up only when the root is a class node; any other root leaves the name
    // empty.
    const std::string rootClass = root.kind == nrbf::Node::Kind::Class ? std::string(graph.ClassOf(root).name) : "";
    for (const Kind& k : Kinds()) {
        if (rootClass != TableStream::FullName(k.tableClass)) continue;
        // Set before dumping, so the caller has the name even if a later record throws. By then
        // `out` may already hold earlier records, whereas an unknown root writes nothing.
        if (table) *table = k.name;
        k.dump(graph, out);
        return;
    }
    throw std::runtime_error("the root object is " + graph.Describe(root) + ", not a table this game knows");
}

// Holds the full text and then the parsed value, unlike DumpTo, which suits large tables better.
ordered_json Dump(std::span<const uint8_t> bytes, std::string* table) {
    std::ostringstream out;
    DumpTo(bytes, out, table);
    return ordered_json::parse(out.str());
}

}  // namespace tablegen
