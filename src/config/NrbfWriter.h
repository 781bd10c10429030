// Appends .NET binary object stream records to a byte buffer. It knows the
// record layouts only; which objects to write, and their ids, is the caller's
// business (see TableStream).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/NrbfFormat.h"

namespace nrbf {

struct MemberType {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive members
    std::string className;                          // SystemClass and Class members
    int32_t libraryId = 0;                          // Class members
};

class Writer {
public:
    std::vector<uint8_t>& bytes() { return out_; }
    void Reserve(size_t n) { out_.reserve(n); }

    void Header(int32_t rootId);
    void Library(int32_t id, std::string_view name);
    // ClassWithMembersAndTypes (libraryId > 0) or SystemClassWithMembersAndTypes (libraryId 0).
    // The member values follow, written by the caller in member order.
    void ClassWithMembersAndTypes(int32_t id, std::string_view className, const std::vector<MemberType>& members,
                                  int32_t libraryId);
    void ClassWithId(int32_t id, int32_t metadataId);
    void ObjectString(int32_t id, std::string_view text);
    void Reference(int32_t id);
    void Null();
    // A one-dimensional BinaryArray whose elements are of a system class; the
    // elements follow.
    void SystemClassArray(int32_t id, int32_t length, std::string_view elementClass);
    void MessageEnd();

    // Raw primitive values of a typed member list.
    void U8(uint8_t v) { out_.push_back(v); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void String(std::string_view s);

private:
    std::vector<uint8_t> out_;
};

}  // namespace nrbf
