// The objects of one decoded stream, before they are bound to table classes.
// A graph points into the bytes it was read from: keep them while it lives.
// Values refer to other objects by id (a member reference) or by position (an
// object written inline); the reader has already checked that every id
// resolves. Runs of nulls in arrays are not stored: only non-null elements are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/NrbfFormat.h"

namespace nrbf {

struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference, Inline };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    // Reference: the object id; Inline: the node index; Char/Decimal: index into Graph::texts.
    int32_t ref = 0;
    // Primitive value, little-endian bits widened to 64 (signed types sign-extended).
    uint64_t bits = 0;

    bool IsPrimitive(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    uint32_t AsUInt32() const { return static_cast<uint32_t>(bits); }
    int32_t AsInt32() const { return static_cast<int32_t>(bits); }
    bool AsBool() const { return bits != 0; }
};

struct ClassInfo {
    std::string name;
    // The library's name; empty for system classes.
    std::string library;
    std::vector<std::string> memberNames;
    // Empty when the record carried no member types.
    std::vector<BinaryType> memberTypes;
    std::vector<PrimitiveType> primitiveTypes;  // per member; None unless primitive
    std::vector<std::string> typeNames;         // per member; class name for (System)Class members

    int IndexOf(std::string_view member) const;
};

struct Node {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    uint8_t record = 0;  // record type code it was read from
    int32_t id = 0;
    uint32_t offset = 0;
    uint32_t classInfo = 0;          // Class
    uint32_t firstMember = 0;        // Class: its member values in Graph::values
    uint32_t memberCount = 0;
    std::string_view text;           // String, in the stream's bytes
    uint32_t length = 0;             // Array: total element count
    uint32_t firstElement = 0;       // Array: its non-null elements in Graph::elements
    uint32_t elementCount = 0;
};

// Object id → node index. The formatter numbers objects densely from 1 (value
// types from -1 down), so ids near zero go in two arrays; others, which only
// a strange stream has, in a hash map.
class IdIndex {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // Ids up to `limit` in size are kept in the arrays.
    void SetDenseLimit(uint32_t limit) { limit_ = limit; }
    uint32_t Find(int32_t id) const;
    bool Contains(int32_t id) const { return Find(id) != kNone; }
    // False when the id is already there.
    bool Insert(int32_t id, uint32_t index);

private:
    uint32_t limit_ = 1024;
    std::vector<uint32_t> positive_;
    std::vector<uint32_t> negative_;
    std::unordered_map<int32_t, uint32_t> far_;
};

class Graph {
public:
    std::vector<ClassInfo> classes;
    std::vector<Node> nodes;
    std::vector<Value> values;  // every class node's members, node after node
    // Every array's non-null elements with their index, array after array.
    std::vector<std::pair<uint32_t, Value>> elements;
    std::vector<std::string> texts;
    IdIndex byId;
    int32_t rootId = 0;

    // Only after the reader has checked that the root exists.
    const Node& Root() const { return nodes[byId.Find(rootId)]; }
    const Node* Find(int32_t id) const {
        uint32_t i = byId.Find(id);
        return i == IdIndex::kNone ? nullptr : &nodes[i];
    }
    const ClassInfo& ClassOf(const Node& node) const { return classes[node.classInfo]; }
    std::span<const std::pair<uint32_t, Value>> Elements(const Node& node) const {
        return std::span<const std::pair<uint32_t, Value>>(elements).subspan(node.firstElement, node.elementCount);
    }
    std::span<const Value> Members(const Node& node) const {
        return std::span<const Value>(values).subspan(node.firstMember, node.memberCount);
    }
    // The object a value of `owner` designates; null for a null value. A
    // primitive is an error naming `what` (a member name, say) and the owner.
    const Node* Target(const Value& value, const Node& owner, std::string_view what) const;
    // Like Target, but the object must be of `kind`.
    const Node* TargetOf(const Value& value, const Node& owner, Node::Kind kind, std::string_view what) const;
    std::string Describe(const Node& node) const;
};

const char* KindName(Node::Kind kind);

}  // namespace nrbf
