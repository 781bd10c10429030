/*
 * Each record is a type byte followed by its fields, appended in call order, so the buffer is the
 * only state and nothing written is revisited. Ids and counts go out as given, and the caller must
 * supply as many member values or elements as a record announces.
 */
#include "config/NrbfWriter.h"

namespace nrbf {

namespace {
uint8_t Code(RecordType t) { return static_cast<uint8_t>(t); }
}  // namespace

// The byte length goes first in 7-bit groups, lowest first, with the high bit set on all but the
// last: 300 becomes AC 02, and an empty string is a single 0.
void Writer::String(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        U8(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    U8(static_cast<uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId) {
    U8(Code(RecordType::SerializedStreamHeader));
    I32(rootId);
    I32(-1);
    I32(1);
    I32(0);
}

void Writer::Library(int32_t id, std::string_view name) {
    U8(Code(RecordType::BinaryLibrary));
    I32(id);
    String(name);
}

void Writer::ClassWithMembersAndTypes(int32_t id, std::string_view className, const std::vector<MemberType>& members,
                                      int32_t libraryId) {
    U8(Code(libraryId > 0 ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes));
    I32(id);
    String(className);
    I32(static_cast<int32_t>(members.size()));
    // Names, type bytes and type details form three separate runs, so these loops can't be merged.
    for (const MemberType& m : members) String(m.name);
    for (const MemberType& m : members) U8(static_cast<uint8_t>(m.type));
    for (const MemberType& m : members) {
        switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: U8(static_cast<uint8_t>(m.primitive)); break;
        case BinaryType::SystemClass: String(m.className); break;
        case BinaryType::Class:
            String(m.className);
            I32(m.libraryId);
            break;
        default: break;
        }
    }
    // Must use the same test as the record type above, which tells a reader whether this id is
    // present.
    if (libraryId > 0) I32(libraryId);
}

// Names and types aren't repeated: metadataId points to an earlier object whose class layout is
// reused.
void Writer::ClassWithId(int32_t id, int32_t metadataId) {
    U8(Code(RecordType::ClassWithId));
    I32(id);
    I32(metadataId);
}

void Writer::ObjectString(int32_t id, std::string_view text) {
    U8(Code(RecordType::BinaryObjectString));
    I32(id);
    String(text);
}

void Writer::Reference(int32_t id) {
    U8(Code(RecordType::MemberReference));
    I32(id);
}

void Writer::Null() { U8(Code(RecordType::ObjectNull)); }

void Writer::SystemClassArray(int32_t id, int32_t length, std::string_view elementClass) {
    U8(Code(RecordType::BinaryArray));
    I32(id);
    U8(static_cast<uint8_t>(BinaryArrayType::Single));
    // The rank, so exactly one length follows.
    I32(1);
    I32(length);
    U8(static_cast<uint8_t>(BinaryType::SystemClass));
    String(elementClass);
}

void Writer::MessageEnd() { U8(Code(RecordType::MessageEnd)); }

}  // namespace nrbf
