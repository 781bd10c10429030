/*
 * Resolves the ids and values of a decoded stream to nodes, and turns stored primitives back into
 * 64-bit bits. IdIndex maps an object id to a position in Graph::nodes; Target and TargetOf follow
 * a Value through it and report a bad link as an Error naming a record and its offset. Primitive
 * bits come from the Value itself, from `wide`, or for arrays straight from the stream's bytes.
 * The containers charge one shared Budget.
 */
#include "config/NrbfGraph.h"

#include <algorithm>

#include "config/NrbfError.h"

namespace nrbf {

uint32_t IdIndex::Find(int32_t id) const {
    // In 64 bits the smallest int32_t can be negated without overflow.
    const int64_t wide = id;
    // An id past the array's present end was never inserted, because Insert grows the array before
    // it stores.
    if (wide > 0 && wide <= limit_) return uint64_t(wide) < positive_.size() ? positive_[wide] : kNone;
    if (wide < 0 && -wide <= limit_) return uint64_t(-wide) < negative_.size() ? negative_[-wide] : kNone;
    // Zero and ids beyond limit_ live here. Changing the limit after inserting would send Find to
    // the wrong place, so it is set before the first id.
    auto it = far_.find(id);
    return it == far_.end() ? kNone : it->second;
}

bool IdIndex::Insert(int32_t id, uint32_t index) {
    const int64_t wide = id;
    if (wide != 0 && (wide < 0 ? -wide : wide) <= limit_) {
        CountedVector<uint32_t>& slots = wide > 0 ? positive_ : negative_;
        const size_t at = static_cast<size_t>(wide > 0 ? wide : -wide);
        // Doubling, but never past the limit: one id near it costs the
        // array once, not twice.
        if (at >= slots.size()) {
            // The extra one makes room for id limit_ itself, as slot 0 stays unused. With limit
            // 1024 and 600 slots, id 700 asks for max(701, 1200) and gets 1025.
            const size_t size = std::min(std::max(at + 1, slots.size() * 2), size_t(limit_) + 1);
            slots.reserve(size);
            slots.resize(size, kNone);
        }
        // A repeated id keeps its first index.
        if (slots[at] != kNone) return false;
        slots[at] = index;
        return true;
    }
    return far_.emplace(id, index).second;
}

void IdIndex::Trim() {
    // Cutting empty slots off the end loses nothing: Find reads an id past the end as absent.
    for (CountedVector<uint32_t>* slots : {&positive_, &negative_}) {
        while (!slots->empty() && slots->back() == kNone) slots->pop_back();
        slots->shrink_to_fit();
    }
}

// Shrinking may move the lists, so node pointers and spans taken earlier must not be used
// afterwards.
void Graph::Trim() {
    classes.shrink_to_fit();
    nodes.shrink_to_fit();
    values.shrink_to_fit();
    elements.shrink_to_fit();
    texts.shrink_to_fit();
    wide.shrink_to_fit();
    byId.Trim();
}

// Scans in stream order, so the first of two equal names wins; -1 when there is none.
int ClassInfo::IndexOf(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return static_cast<int>(i);
    return -1;
}

// The allocators keep the raw Budget pointer, so `budget` must not be null. Moving a graph hands
// on the shared_ptr while the Budget stays at its address, which keeps those pointers valid.
Graph::Graph(std::span<const uint8_t> streamBytes, std::shared_ptr<Budget> budget)
    : budget_(std::move(budget)),
      bytes(streamBytes),
      classes(Counted<ClassInfo>(budget_.get())),
      nodes(Counted<Node>(budget_.get())),
      values(Counted<Value>(budget_.get())),
      elements(Counted<std::pair<uint32_t, Value>>(budget_.get())),
      texts(Counted<std::string_view>(budget_.get())),
      wide(Counted<uint64_t>(budget_.get())),
      byId(budget_.get()) {}

// A refused charge adds nothing to the budget. An accepted one stays until it is released through
// budget().
void Graph::Charge(size_t n, const Node& where) const {
    try {
        budget_->Charge(n);
    } catch (const OverBudget& e) {
        throw Error(RecordName(where.record), where.offset,
                    "decoding the stream needs more than " + std::to_string(e.limit()) + " bytes of memory");
    }
}

namespace {

// SByte 0xFF becomes sixty-four one bits, which is -1. Unsigned and floating types pass through as
// they are.
uint64_t Widen(PrimitiveType type, uint64_t bits) {
    switch (type) {
    case PrimitiveType::SByte: return uint64_t(int64_t(int8_t(bits)));
    case PrimitiveType::Int16: return uint64_t(int64_t(int16_t(bits)));
    case PrimitiveType::Int32: return uint64_t(int64_t(int32_t(bits)));
    default: return bits;
    }
}

}  // namespace

uint64_t Graph::Bits(const Value& value) const {
    if (value.kind != Value::Kind::Primitive) return 0;
    const int size = PrimitiveSize(value.type);
    // An eight-byte value does not fit in ref, which holds its index in `wide` instead.
    if (size == 8) return wide[static_cast<uint32_t>(value.ref)];
    if (size == 0) return 0;
    // Small signed values are already extended to 32 bits in ref, so they are cut to their size
    // and extended again: Int16 -2 is held as 0xFFFFFFFE, masked to 0xFFFE, then widened to 64-bit
    // -2.
    return Widen(value.type, uint64_t(static_cast<uint32_t>(value.ref)) & (size == 4 ? 0xffffffffull : (1ull << (8 * size)) - 1));
}

std::optional<uint64_t> Graph::PrimitiveElement(const Node& array, uint32_t i) const {
    const int size = PrimitiveSize(array.elementType);
    if (array.kind != Node::Kind::Array || size == 0 || i >= array.length()) return std::nullopt;
    // For a primitive array b is the stream offset of element 0. The reader checked that the whole
    // run of elements fits, so i below length() is bound enough.
    const uint8_t* at = bytes.data() + array.b + size_t(i) * size;
    uint64_t bits = 0;
    // Bytes are lowest first, whatever the host's order: 34 12 in a UInt16 array gives 0x1234.
    for (int k = 0; k < size; ++k) bits |= uint64_t(at[k]) << (8 * k);
    return Widen(array.elementType, bits);
}

const char* KindName(Node::Kind kind) {
    switch (kind) {
    case Node::Kind::Class: return "a class record";
    case Node::Kind::String: return "a string";
    case Node::Kind::Array: return "an array";
    }
    return "?";
}

// An inline value holds a node position and is used directly; a reference holds an id and must go
// through the index.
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

// A wrong kind is reported at the object found, not at its owner, since that is the record that
// does not fit. A null value passes as null.
const Node* Graph::TargetOf(const Value& value, const Node& owner, Node::Kind kind, std::string_view what) const {
    const Node* node = Target(value, owner, what);
    if (node && node->kind != kind)
        throw Error(RecordName(node->record), node->offset,
                    std::string(what) + " should be " + KindName(kind) + ", but this is " + KindName(node->kind));
    return node;
}

std::string Graph::Describe(const Node& node) const {
    if (node.kind == Node::Kind::Class) return "class " + std::string(classes[node.classInfo()].name);
    return KindName(node.kind);
}

}  // namespace nrbf
