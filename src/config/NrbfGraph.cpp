#include "config/NrbfGraph.h"

#include <algorithm>

#include "config/NrbfError.h"

namespace nrbf {

uint32_t IdIndex::Find(int32_t id) const {
    const int64_t wide = id;
    if (wide > 0 && wide <= limit_) return uint64_t(wide) < positive_.size() ? positive_[wide] : kNone;
    if (wide < 0 && -wide <= limit_) return uint64_t(-wide) < negative_.size() ? negative_[-wide] : kNone;
    auto it = far_.find(id);
    return it == far_.end() ? kNone : it->second;
}

bool IdIndex::Insert(int32_t id, uint32_t index) {
    const int64_t wide = id;
    if (wide != 0 && (wide < 0 ? -wide : wide) <= limit_) {
        std::vector<uint32_t>& slots = wide > 0 ? positive_ : negative_;
        const size_t at = static_cast<size_t>(wide > 0 ? wide : -wide);
        if (at >= slots.size()) slots.resize(std::max(at + 1, slots.size() * 2), kNone);
        if (slots[at] != kNone) return false;
        slots[at] = index;
        return true;
    }
    return far_.emplace(id, index).second;
}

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

const Node* Graph::Target(const Value& value, const Node& owner, std::string_view what) const {
    switch (value.kind) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Inline: return &nodes[static_cast<uint32_t>(value.ref)];
    case Value::Kind::Reference: {
        const Node* node = Find(value.ref);
        if (!node)
            throw Error(RecordName(owner.record), owner.offset,
                        std::string(what) + " refers to object id " + std::to_string(value.ref) + ", which never appears");
        return node;
    }
    case Value::Kind::Primitive: break;
    }
    throw Error(RecordName(owner.record), owner.offset,
                std::string(what) + " is a primitive " + PrimitiveName(value.type) + ", not an object");
}

const Node* Graph::TargetOf(const Value& value, const Node& owner, Node::Kind kind, std::string_view what) const {
    const Node* node = Target(value, owner, what);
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
