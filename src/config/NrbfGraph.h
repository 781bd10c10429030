// The objects of one decoded stream, before they are bound to table classes.
// A graph points into the bytes it was read from (names, texts and primitive
// arrays are not copied): keep them while it lives. Values refer to other
// objects by id (a member reference) or by position (an object written
// inline); the reader has already checked that every id resolves. Runs of
// nulls in arrays are not stored: only non-null elements are, and the
// elements of primitive arrays stay in the stream's bytes.
//
// Everything a graph holds is allocated through its Budget, so what decoding
// a stream may hold has one limit, checked as the memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/NrbfError.h"
#include "config/NrbfFormat.h"

namespace nrbf {

// Thrown by Budget::Charge; the reader turns it into an Error that names the
// record it was reading.
class OverBudget : public Error {
public:
    explicit OverBudget(size_t limit)
        : Error("stream", 0, "decoding needs more than " + std::to_string(limit) + " bytes of memory"),
          limit_(limit) {}
    size_t limit() const { return limit_; }

private:
    size_t limit_;
};

class Budget {
public:
    // Each allocation is charged this much besides its size: the heap's own
    // bookkeeping, which many small ones would otherwise hide.
    static constexpr size_t kPerAllocation = 16;

    explicit Budget(size_t limit) : limit_(limit) {}
    void Charge(size_t bytes) {
        if (bytes > limit_ - used_) throw OverBudget(limit_);
        used_ += bytes;
        if (used_ > peak_) peak_ = used_;
    }
    void Release(size_t bytes) { used_ -= bytes < used_ ? bytes : used_; }
    size_t used() const { return used_; }
    size_t peak() const { return peak_; }
    size_t limit() const { return limit_; }

private:
    size_t limit_;
    size_t used_ = 0;
    size_t peak_ = 0;
};

// A standard allocator that charges a Budget.
template <class T>
class Counted {
public:
    using value_type = T;
    explicit Counted(Budget* budget) noexcept : budget_(budget) {}
    template <class U>
    Counted(const Counted<U>& other) noexcept : budget_(other.budget()) {}

    T* allocate(size_t n) {
        budget_->Charge(n * sizeof(T) + Budget::kPerAllocation);
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            budget_->Release(n * sizeof(T) + Budget::kPerAllocation);
            throw;
        }
    }
    void deallocate(T* p, size_t n) noexcept {
        std::allocator<T>().deallocate(p, n);
        budget_->Release(n * sizeof(T) + Budget::kPerAllocation);
    }
    Budget* budget() const { return budget_; }
    template <class U>
    bool operator==(const Counted<U>& other) const {
        return budget_ == other.budget();
    }

private:
    Budget* budget_;
};

template <class T>
using CountedVector = std::vector<T, Counted<T>>;
template <class K, class V>
using CountedMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, Counted<std::pair<const K, V>>>;

struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference, Inline };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    // Reference: the object id; Inline: the node index. Primitives of up to
    // four bytes: their bits (signed types sign-extended); eight-byte ones:
    // index into Graph::wide; Char and Decimal: index into Graph::texts.
    int32_t ref = 0;

    bool IsPrimitive(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    uint32_t AsUInt32() const { return static_cast<uint32_t>(ref); }
    int32_t AsInt32() const { return ref; }
    bool AsBool() const { return ref != 0; }
};

struct ClassInfo {
    explicit ClassInfo(Budget* budget)
        : memberNames(Counted<std::string_view>(budget)),
          memberTypes(Counted<BinaryType>(budget)),
          primitiveTypes(Counted<PrimitiveType>(budget)),
          typeNames(Counted<std::string_view>(budget)) {}

    std::string_view name;
    // The library's name; empty for system classes.
    std::string_view library;
    CountedVector<std::string_view> memberNames;
    // Empty when the record carried no member types.
    CountedVector<BinaryType> memberTypes;
    CountedVector<PrimitiveType> primitiveTypes;  // per member; None unless primitive
    CountedVector<std::string_view> typeNames;    // per member; class name for (System)Class members

    int IndexOf(std::string_view member) const;
};

struct Node {
    enum class Kind : uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    uint8_t record = 0;  // record type code it was read from
    // Array: the element type when the elements are primitives, which are
    // left in the stream; None otherwise.
    PrimitiveType elementType = PrimitiveType::None;
    int32_t id = 0;
    uint32_t offset = 0;
    // Class: class info, first member in Graph::values, member count.
    // String: the text's offset and length in the stream.
    // Array: total element count; the first stored element in Graph::elements
    // (a primitive array: the offset of its elements in the stream); the
    // number of stored (non-null) elements.
    uint32_t a = 0, b = 0, c = 0;

    uint32_t classInfo() const { return a; }
    uint32_t memberCount() const { return c; }
    uint32_t length() const { return a; }
};

// Object id → node index. The formatter numbers objects densely from 1 (value
// types from -1 down), so ids near zero go in two arrays; others, which only
// a strange stream has, in a hash map.
class IdIndex {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    explicit IdIndex(Budget* budget)
        : positive_(Counted<uint32_t>(budget)), negative_(Counted<uint32_t>(budget)),
          far_(0, std::hash<int32_t>(), std::equal_to<int32_t>(), Counted<std::pair<const int32_t, uint32_t>>(budget)) {}

    // Ids up to `limit` in size are kept in the arrays.
    void SetDenseLimit(uint32_t limit) { limit_ = limit; }
    uint32_t Find(int32_t id) const;
    bool Contains(int32_t id) const { return Find(id) != kNone; }
    // False when the id is already there.
    bool Insert(int32_t id, uint32_t index);
    // Gives back the arrays' unused ends.
    void Trim();

private:
    uint32_t limit_ = 1024;
    CountedVector<uint32_t> positive_;
    CountedVector<uint32_t> negative_;
    CountedMap<int32_t, uint32_t> far_;
};

class Graph {
public:
    // `budget` limits what the graph (and whoever shares the budget) holds.
    Graph(std::span<const uint8_t> bytes, std::shared_ptr<Budget> budget);
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = delete;

private:
    // Declared first, so the containers that charge it go before it does.
    std::shared_ptr<Budget> budget_;

public:
    std::span<const uint8_t> bytes;
    CountedVector<ClassInfo> classes;
    CountedVector<Node> nodes;
    CountedVector<Value> values;  // every class node's members, node after node
    // Every array's non-null elements with their index, array after array.
    CountedVector<std::pair<uint32_t, Value>> elements;
    CountedVector<std::string_view> texts;  // Char and Decimal values
    CountedVector<uint64_t> wide;           // eight-byte primitive values
    IdIndex byId;
    int32_t rootId = 0;

    Budget& budget() const { return *budget_; }
    // Gives back the room the lists grew into.
    void Trim();
    // Charges memory taken on the graph's behalf (a table bound from it, say);
    // over the limit, an error naming `where`.
    void Charge(size_t bytes, const Node& where) const;

    // Only after the reader has checked that the root exists.
    const Node& Root() const { return nodes[byId.Find(rootId)]; }
    const Node* Find(int32_t id) const {
        uint32_t i = byId.Find(id);
        return i == IdIndex::kNone ? nullptr : &nodes[i];
    }
    uint32_t IndexOf(const Node& node) const { return static_cast<uint32_t>(&node - nodes.data()); }
    const ClassInfo& ClassOf(const Node& node) const { return classes[node.classInfo()]; }
    // A string node's text.
    std::string_view Text(const Node& node) const {
        if (node.kind != Node::Kind::String) return {};
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + node.a, node.b);
    }
    // An array's stored elements; none for a primitive array (PrimitiveElement).
    std::span<const std::pair<uint32_t, Value>> Elements(const Node& node) const {
        if (node.kind != Node::Kind::Array || node.elementType != PrimitiveType::None) return {};
        return std::span<const std::pair<uint32_t, Value>>(elements).subspan(node.b, node.c);
    }
    // Element i of a primitive array of fixed-size elements, widened to 64
    // bits (signed types sign-extended); none for other arrays and Char or
    // Decimal ones.
    std::optional<uint64_t> PrimitiveElement(const Node& array, uint32_t i) const;
    std::span<const Value> Members(const Node& node) const {
        if (node.kind != Node::Kind::Class) return {};
        return std::span<const Value>(values).subspan(node.b, node.c);
    }
    // A primitive value's bits widened to 64 (signed types sign-extended);
    // 0 for Char and Decimal, whose text is in `texts`.
    uint64_t Bits(const Value& value) const;
    // The object a value of `owner` designates; null for a null value. A
    // primitive is an error naming `what` (a member name, say) and the owner.
    const Node* Target(const Value& value, const Node& owner, std::string_view what) const;
    // Like Target, but the object must be of `kind`.
    const Node* TargetOf(const Value& value, const Node& owner, Node::Kind kind, std::string_view what) const;
    std::string Describe(const Node& node) const;
};

const char* KindName(Node::Kind kind);

}  // namespace nrbf
