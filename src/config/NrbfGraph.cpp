#include "config/NrbfGraph.h"

#include "config/NrbfError.h"

namespace nrbf {

int ClassInfo::IndexOf(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return static_cast<int>(i);
    return -1;
}

const char* KindName(Node::Kind kind) {
    switch (kind) {
    case Node::Kind::Class: return "a class record";
    case Node::Kind::String: return "a string";
    case Node::Kind::Array: return "an array";
    }
    return "?";
}

const Node* Graph::Target(const Value& value, std::string_view what) const {
    switch (value.kind) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Inline: return &nodes[static_cast<uint32_t>(value.ref)];
    case Value::Kind::Reference: {
        auto it = byId.find(value.ref);
        if (it == byId.end())
            throw Error("MemberReference", value.offset,
                        std::string(what) + " refers to object id " + std::to_string(value.ref) + ", which never appears");
        return &nodes[it->second];
    }
    case Value::Kind::Primitive: break;
    }
    throw Error(RecordName(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped)), value.offset,
                std::string(what) + " is a primitive " + PrimitiveName(value.type) + ", not an object");
}

const Node* Graph::TargetOf(const Value& value, Node::Kind kind, std::string_view what) const {
    const Node* node = Target(value, what);
    if (node && node->kind != kind)
        throw Error(RecordName(node->record), node->offset,
                    std::string(what) + " should be " + KindName(kind) + ", but this is " + KindName(node->kind));
    return node;
}

std::string Graph::Describe(const Node& node) const {
    if (node.kind == Node::Kind::Class) return "class " + classes[node.classInfo].name;
    return KindName(node.kind);
}

}  // namespace nrbf
