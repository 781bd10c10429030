// Decodes one .NET binary object stream into a Graph. Bytes after the
// MessageEnd record are ignored (a rewritten file may keep an old tail).
//
// Hostile input is refused with nrbf::Error, never trusted: lengths and counts
// are checked against the bytes left before anything is allocated, inline
// records nest at most kMaxDepth deep, runs of nulls are counted, not stored,
// every reference must resolve once the stream has ended, and all the reader
// holds (the graph, its own stacks, their growth) is charged to a budget of
// kHeldPerByte bytes for each byte of the stream plus kHeldFixed: a stream
// that would need more is refused when the memory is asked for, not after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/NrbfGraph.h"

namespace nrbf {

class Reader {
public:
    static constexpr int kMaxDepth = 32;
    // What decoding may hold, the table bound from the graph included (see
    // TableStream::FromGraph): with the stream's own bytes, a little under
    // 8 bytes for each byte of the stream plus 16 MB.
    static constexpr size_t kHeldPerByte = 7;
    static constexpr size_t kHeldFixed = size_t(12) << 20;
    static size_t DefaultLimit(size_t streamBytes) { return kHeldPerByte * streamBytes + kHeldFixed; }

    explicit Reader(std::span<const uint8_t> bytes) : Reader(bytes, DefaultLimit(bytes.size())) {}
    Reader(std::span<const uint8_t> bytes, size_t limit);

    // Reads up to and including MessageEnd. Throws nrbf::Error.
    Graph Read();
    // Where MessageEnd ended, after Read().
    size_t end() const { return pos_; }

private:
    struct Pending {
        int32_t id;
        uint32_t offset;
    };

    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void FailNeed(size_t n) const;
    void Need(size_t n) const {
        if (n > Left()) FailNeed(n);
    }
    size_t Left() const { return bytes_.size() - pos_; }
    uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = uint32_t(bytes_[pos_]) | uint32_t(bytes_[pos_ + 1]) << 8 | uint32_t(bytes_[pos_ + 2]) << 16 |
                     uint32_t(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::string_view StringView();
    int32_t ObjectId();

    void ReadAll();
    void ReadHeader();
    void ReadLibrary();
    uint32_t ReadObject(uint8_t code, int depth);
    uint32_t ReadClass(uint8_t code, int depth);
    uint32_t ReadClassInfo(bool system, bool withTypes);
    void ReadMemberTypes(ClassInfo& info);
    uint32_t ReadArray(uint8_t code, int depth);
    void ReadElements(uint32_t node, BinaryType type, PrimitiveType primitive, int depth);
    Value ReadPrimitive(PrimitiveType type);
    // Checks a primitive value without keeping it.
    void SkipPrimitive(PrimitiveType type);
    // One member or element written as a record; a run of nulls sets nullRun_.
    Value ReadValueRecord(int depth);
    uint32_t AddNode(Node node);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    // Where the record being read began, and its type, for error messages.
    size_t recordStart_ = 0;
    uint8_t recordCode_ = 0;
    uint32_t nullRun_ = 0;
    // Shared with the graph, and declared before every container that charges it.
    std::shared_ptr<Budget> budget_;
    Graph graph_;
    CountedMap<int32_t, std::string_view> libraries_;
    CountedVector<Pending> references_;
    // Member values of the class records being read, innermost last.
    CountedVector<Value> scratch_;
    // Stored elements of the arrays being read, innermost last.
    CountedVector<std::pair<uint32_t, Value>> elementScratch_;
};

}  // namespace nrbf
