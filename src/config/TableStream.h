// Tables to and from .NET binary object streams. The graph is the one the
// .NET formatter writes for the game's C# table classes:
//
//   Assets.Config.<Table> { m_Datas }          (root, id 1, in the game's library)
//   Dictionary`2[UInt32, <Record>] { Version, Comparer, HashSize, KeyValuePairs }
//   GenericEqualityComparer`1[UInt32] { }
//   KeyValuePair`2[] of { key, value }         (pairs inline, values referenced)
//   Assets.Config.<Record> { fields in declared order }
//
// Reading accepts what that formatter writes for these classes whatever the
// library is called, whichever of the member names the inherited map gets
// ("m_Datas", "ConfigBase`1+m_Datas", or both), with strings shared or not.
// A null string reads as the empty text marked null (IsNullText), and is
// written back as null. Writing shares equal strings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/NrbfError.h"
#include "config/NrbfGraph.h"
#include "config/NrbfReader.h"
#include "config/NrbfWriter.h"
#include "config/RecordField.h"

namespace TableStream {

// The library the game's classes are written as coming from.
inline constexpr const char* kLibraryName = "cupdrop, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

std::string FullName(std::string_view shortName);
std::string DictionaryName(std::string_view recordShortName, std::string_view library);
std::string ComparerName();
std::string PairName(std::string_view recordShortName, std::string_view library);
// The bucket count the .NET dictionary has after `count` additions; 0 for none.
int32_t HashSize(size_t count);

struct Entry {
    uint32_t key;
    const nrbf::Node* record;
    const nrbf::Node* pair;
};
// The map's array of key/value pairs, checked: the root's class, the map, no
// null pair. Null for an empty map.
const nrbf::Node* PairArray(const nrbf::Graph& graph, std::string_view tableShortName);
// One element of that array, checked: a pair with a key and a non-null record
// of class `recordName` (a full name).
Entry PairEntry(const nrbf::Graph& graph, const nrbf::Node& pairs, const std::pair<uint32_t, nrbf::Value>& element,
                std::string_view recordName);

// What a record bound from a graph costs on the heap, besides its texts: the
// object with its shared_ptr block, and its entry in the table's map.
template <class R>
constexpr size_t kRecordBytes = sizeof(R) + 32;
// (a slot table at most half full: up to four slots an entry)
constexpr size_t kMapEntryBytes = sizeof(std::pair<uint32_t, std::shared_ptr<void>>) + 4 * sizeof(uint32_t);

// The heap a copy of `text` takes (none while it fits in the string itself).
inline size_t TextBytes(std::string_view text) {
    return text.size() < sizeof(std::string) / 2 ? 0 : text.size() + 1 + nrbf::Budget::kPerAllocation;
}

// Fails naming the record a field was read from.
[[noreturn]] void FieldError(const nrbf::Node& record, const char* field, const std::string& what);

// Copies texts, charging them to the graph's budget.
template <class R>
void BindRecord(const nrbf::Graph& graph, const nrbf::Node& node, const std::vector<int>& slots, R& out) {
    const auto& fields = R::Fields();
    const auto members = graph.Members(node);
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto& field = fields[f];
        const nrbf::Value& v = members[slots[f]];
        switch (field.kind) {
        case Assets::Config::FieldKind::UInt32:
            if (!v.IsPrimitive(nrbf::PrimitiveType::UInt32)) FieldError(node, field.name, "should be a UInt32");
            out.*field.u32 = v.AsUInt32();
            break;
        case Assets::Config::FieldKind::Int32:
            if (!v.IsPrimitive(nrbf::PrimitiveType::Int32)) FieldError(node, field.name, "should be an Int32");
            out.*field.i32 = v.AsInt32();
            break;
        case Assets::Config::FieldKind::Bool:
            if (!v.IsPrimitive(nrbf::PrimitiveType::Boolean)) FieldError(node, field.name, "should be a Boolean");
            out.*field.b = v.AsBool();
            break;
        case Assets::Config::FieldKind::String: {
            if (v.kind == nrbf::Value::Kind::Primitive) FieldError(node, field.name, "should be a string");
            const nrbf::Node* s = graph.TargetOf(v, node, nrbf::Node::Kind::String, field.name);
            const std::string_view text = s ? graph.Text(*s) : std::string_view();
            graph.Charge(TextBytes(text), node);
            (out.*field.str) = std::string(text);
            out.SetNullText(f, s == nullptr);
            break;
        }
        }
    }
}

// Where each field of R sits in a class's member list; fails on a missing one.
template <class R>
std::vector<int> FieldSlots(const nrbf::Graph& graph, const nrbf::Node& node) {
    const nrbf::ClassInfo& info = graph.ClassOf(node);
    std::vector<int> slots;
    for (const auto& field : R::Fields()) {
        int i = info.IndexOf(field.name);
        if (i < 0) FieldError(node, field.name, "is missing");
        slots.push_back(i);
    }
    return slots;
}

// The table a decoded graph holds; throws nrbf::Error when it is not a Table.
// The table is charged to the graph's budget as it is built, so that a few
// bytes of stream cannot stand for a large table (one long text named by
// every record, say).
template <class Table>
std::shared_ptr<Table> FromGraph(const nrbf::Graph& graph) {
    using R = typename Table::Record;
    auto table = std::make_shared<Table>();
    const nrbf::Node* pairs = PairArray(graph, Table::kShortName);
    if (!pairs) return table;
    const auto elements = graph.Elements(*pairs);
    const std::string recordName = FullName(R::kShortName);
    graph.Charge(elements.size() * kMapEntryBytes + graph.nodes.size() * sizeof(uint32_t), *pairs);
    table->m_Datas.reserve(elements.size());
    std::unordered_map<uint32_t, std::vector<int>> slotsByClass;
    // A record object shared by two keys stays one object: for each node,
    // where in the table its record was first entered (plus one).
    std::vector<uint32_t> madeFrom(graph.nodes.size(), 0);
    for (const auto& element : elements) {
        const Entry e = PairEntry(graph, *pairs, element, recordName);
        uint32_t& at = madeFrom[graph.IndexOf(*e.record)];
        std::shared_ptr<R> record;
        if (at == 0) {
            auto it = slotsByClass.find(e.record->classInfo());
            if (it == slotsByClass.end())
                it = slotsByClass.emplace(e.record->classInfo(), FieldSlots<R>(graph, *e.record)).first;
            record = std::make_shared<R>();
            graph.Charge(kRecordBytes<R>, *e.record);
            BindRecord(graph, *e.record, it->second, *record);
            at = static_cast<uint32_t>(table->m_Datas.size() + 1);
        } else {
            record = (table->m_Datas.begin() + (at - 1))->second;
        }
        if (!table->m_Datas.Insert(e.key, std::move(record)))
            throw nrbf::Error(nrbf::RecordName(e.pair->record), e.pair->offset,
                              "key " + std::to_string(e.key) + " appears twice");
    }
    return table;
}

// Throws nrbf::Error for anything it cannot decode or that is not a Table.
template <class Table>
std::shared_ptr<Table> Read(std::span<const uint8_t> bytes) {
    return FromGraph<Table>(nrbf::Reader(bytes).Read());
}

template <class Table>
std::vector<uint8_t> Write(const Table& table, std::string_view library = kLibraryName) {
    using R = typename Table::Record;
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    const auto& fields = R::Fields();
    const size_t n = table.m_Datas.size();
    nrbf::Writer w;
    w.Reserve(1024 + n * (16 + fields.size() * 12));

    constexpr int32_t kRoot = 1, kLibrary = 2, kMap = 3, kComparer = 4, kPairs = 5;
    const std::string dictionary = DictionaryName(R::kShortName, library);
    const std::string pair = PairName(R::kShortName, library);
    const std::string recordName = FullName(R::kShortName);

    w.Header(kRoot);
    w.Library(kLibrary, library);
    w.ClassWithMembersAndTypes(kRoot, FullName(Table::kShortName),
                               {{"m_Datas", BinaryType::SystemClass, PrimitiveType::None, dictionary, 0}}, kLibrary);
    w.Reference(kMap);

    std::vector<nrbf::MemberType> mapMembers{
        {"Version", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"Comparer", BinaryType::SystemClass, PrimitiveType::None, ComparerName(), 0},
        {"HashSize", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
    };
    if (n > 0) mapMembers.push_back({"KeyValuePairs", BinaryType::SystemClass, PrimitiveType::None, pair + "[]", 0});
    w.ClassWithMembersAndTypes(kMap, dictionary, mapMembers, 0);
    w.I32(table.m_Datas.version());
    w.Reference(kComparer);
    w.I32(HashSize(n));
    if (n > 0) w.Reference(kPairs);
    w.ClassWithMembersAndTypes(kComparer, ComparerName(), {}, 0);
    if (n == 0) {
        w.MessageEnd();
        return std::move(w.bytes());
    }

    // Pairs are value types and take negative ids; each record's id follows
    // its pair's, as the .NET formatter numbers them.
    w.SystemClassArray(kPairs, static_cast<int32_t>(n), pair);
    int32_t next = kPairs + 1;
    bool first = true;
    for (const auto& entry : table.m_Datas) {
        const int32_t pairId = -next;
        if (first) {
            w.ClassWithMembersAndTypes(pairId, pair,
                                       {{"key", BinaryType::Primitive, PrimitiveType::UInt32, {}, 0},
                                        {"value", BinaryType::Class, PrimitiveType::None, recordName, kLibrary}},
                                       0);
            first = false;
        } else {
            w.ClassWithId(pairId, -(kPairs + 1));
        }
        w.U32(entry.first);
        w.Reference(next + 1);
        next += 2;
    }

    std::vector<nrbf::MemberType> recordMembers;
    for (const auto& field : fields) {
        switch (field.kind) {
        case Assets::Config::FieldKind::UInt32:
            recordMembers.push_back({field.name, BinaryType::Primitive, PrimitiveType::UInt32, {}, 0});
            break;
        case Assets::Config::FieldKind::Int32:
            recordMembers.push_back({field.name, BinaryType::Primitive, PrimitiveType::Int32, {}, 0});
            break;
        case Assets::Config::FieldKind::Bool:
            recordMembers.push_back({field.name, BinaryType::Primitive, PrimitiveType::Boolean, {}, 0});
            break;
        case Assets::Config::FieldKind::String:
            recordMembers.push_back({field.name, BinaryType::String, PrimitiveType::None, {}, 0});
            break;
        }
    }
    std::unordered_map<std::string_view, int32_t> strings;
    int32_t recordId = kPairs + 2;
    const int32_t firstRecordId = recordId;
    for (const auto& entry : table.m_Datas) {
        const R& record = *entry.second;
        if (recordId == firstRecordId)
            w.ClassWithMembersAndTypes(recordId, recordName, recordMembers, kLibrary);
        else
            w.ClassWithId(recordId, firstRecordId);
        for (size_t f = 0; f < fields.size(); ++f) {
            const auto& field = fields[f];
            switch (field.kind) {
            case Assets::Config::FieldKind::UInt32: w.U32(record.*field.u32); break;
            case Assets::Config::FieldKind::Int32: w.I32(record.*field.i32); break;
            case Assets::Config::FieldKind::Bool: w.Bool(record.*field.b); break;
            case Assets::Config::FieldKind::String: {
                const std::string& text = record.*field.str;
                if (text.empty() && record.IsNullText(f)) {
                    w.Null();
                    break;
                }
                auto [it, added] = strings.emplace(text, next);
                if (added)
                    w.ObjectString(next++, text);
                else
                    w.Reference(it->second);
                break;
            }
            }
        }
        recordId += 2;
    }
    w.MessageEnd();
    return std::move(w.bytes());
}

}  // namespace TableStream
