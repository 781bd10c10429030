// The objects of one decoded stream, before they are bound to table classes.
// Values refer to other objects by id (a member reference) or by position (an
// object written inline); the reader has already checked that every id
// resolves. Runs of nulls in arrays are not stored: only non-null elements are.
#pragma once

#include <cstdint>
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
    uint32_t offset = 0;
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
    std::vector<Value> members;      // Class
    std::string text;                // String
    uint32_t length = 0;             // Array: total element count
    std::vector<std::pair<uint32_t, Value>> elements;  // Array: the non-null elements, ascending index
};

class Graph {
public:
    std::vector<ClassInfo> classes;
    std::vector<Node> nodes;
    std::vector<std::string> texts;
    std::unordered_map<int32_t, uint32_t> byId;
    int32_t rootId = 0;

    const Node& Root() const { return nodes[byId.at(rootId)]; }
    const ClassInfo& ClassOf(const Node& node) const { return classes[node.classInfo]; }
    // The object a value designates; null for a null value. A primitive is an
    // error naming `what` (a member name, say).
    const Node* Target(const Value& value, std::string_view what) const;
    // Like Target, but the object must be of `kind`.
    const Node* TargetOf(const Value& value, Node::Kind kind, std::string_view what) const;
    std::string Describe(const Node& node) const;
};

const char* KindName(Node::Kind kind);

}  // namespace nrbf
