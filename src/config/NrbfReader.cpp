#include "config/NrbfReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "config/NrbfError.h"

namespace nrbf {

namespace {

constexpr int kMaxRank = 32;
constexpr size_t kMaxValuesPerByte = 4;

bool IsSystemClassRecord(uint8_t code) {
    return code == static_cast<uint8_t>(RecordType::SystemClassWithMembers) ||
           code == static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes);
}

bool HasTypes(uint8_t code) {
    return code == static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes) ||
           code == static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes);
}

}  // namespace

void Reader::Fail(const std::string& what) const { throw Error(RecordName(recordCode_), recordStart_, what); }

void Reader::FailNeed(size_t n) const {
    Fail("needs " + std::to_string(n) + " more bytes, but only " + std::to_string(Left()) + " are left");
}

std::string_view Reader::StringView() {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28) Fail("string length prefix longer than 5 bytes");
        uint8_t b = U8();
        if (shift == 28 && (b & 0x78)) Fail("string length beyond 2^31");
        length |= uint32_t(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    Need(length);
    std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
}

std::string Reader::String() { return std::string(StringView()); }

int32_t Reader::ObjectId() {
    int32_t id = I32();
    if (id == 0) Fail("object id 0");
    if (const Node* earlier = graph_.Find(id))
        Fail("object id " + std::to_string(id) + " already used by the record at byte " +
             std::to_string(earlier->offset));
    return id;
}

uint32_t Reader::AddNode(Node node) {
    uint32_t index = static_cast<uint32_t>(graph_.nodes.size());
    graph_.byId.Insert(node.id, index);
    graph_.nodes.push_back(std::move(node));
    return index;
}

Graph Reader::Read() {
    // Ids up to half the stream's length are indexed by array (at most twice
    // the stream's size in memory); the .NET numbering stays well below that.
    graph_.byId.SetDenseLimit(static_cast<uint32_t>(std::min<size_t>(bytes_.size() / 2 + 16, 1u << 28)));
    graph_.nodes.reserve(bytes_.size() / 20);
    ReadHeader();
    for (;;) {
        recordStart_ = pos_;
        recordCode_ = 0;
        if (Left() == 0) throw Error("MessageEnd", pos_, "stream ends before its MessageEnd record");
        uint8_t code = U8();
        recordCode_ = code;
        if (code == static_cast<uint8_t>(RecordType::MessageEnd)) break;
        if (code == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            ReadLibrary();
            continue;
        }
        ReadObject(code, 0);
        if (nullRun_) Fail("a run of nulls outside a member list or an array");
    }
    if (!graph_.byId.Contains(graph_.rootId))
        throw Error("SerializedStreamHeader", 0, "root object id " + std::to_string(graph_.rootId) + " never appears");
    for (const Pending& p : references_)
        if (!graph_.byId.Contains(p.id))
            throw Error("MemberReference", p.offset, "object id " + std::to_string(p.id) + " never appears");
    return std::move(graph_);
}

void Reader::ReadHeader() {
    recordStart_ = 0;
    recordCode_ = 0;
    if (Left() == 0) Fail("empty stream");
    uint8_t code = U8();
    if (code != 0) {
        recordCode_ = code;
        Fail("a stream must begin with SerializedStreamHeader");
    }
    graph_.rootId = I32();
    I32();  // header id
    int32_t major = I32();
    int32_t minor = I32();
    if (major != 1 || minor != 0)
        Fail("version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    if (graph_.rootId == 0) Fail("root object id 0");
}

void Reader::ReadLibrary() {
    int32_t id = I32();
    std::string name = String();
    if (!libraries_.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " declared twice");
}

uint32_t Reader::ReadObject(uint8_t code, int depth) {
    if (depth > kMaxDepth) Fail("records nested deeper than " + std::to_string(kMaxDepth));
    switch (static_cast<RecordType>(code)) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes: return ReadClass(code, depth);
    case RecordType::BinaryObjectString: {
        Node node;
        node.kind = Node::Kind::String;
        node.record = code;
        node.offset = static_cast<uint32_t>(recordStart_);
        node.id = ObjectId();
        node.text = StringView();
        return AddNode(std::move(node));
    }
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString: return ReadArray(code, depth);
    case RecordType::SerializedStreamHeader: Fail("a second stream header");
    case RecordType::MethodCall:
    case RecordType::MethodReturn: Fail("remote method calls are not table data");
    default: break;
    }
    if (code <= static_cast<uint8_t>(RecordType::MethodReturn) && code != 18 && code != 19 && code != 20)
        Fail("not allowed here");
    Fail("unknown record type " + std::to_string(code));
}

uint32_t Reader::ReadClass(uint8_t code, int depth) {
    Node node;
    node.kind = Node::Kind::Class;
    node.record = code;
    node.offset = static_cast<uint32_t>(recordStart_);
    if (code == static_cast<uint8_t>(RecordType::ClassWithId)) {
        node.id = ObjectId();
        int32_t metadataId = I32();
        const Node* metadata = graph_.Find(metadataId);
        if (!metadata || metadata->kind != Node::Kind::Class)
            Fail("metadata id " + std::to_string(metadataId) + " names no earlier class record");
        node.classInfo = metadata->classInfo;
    } else {
        node.id = ObjectId();
        node.classInfo = ReadClassInfo(IsSystemClassRecord(code), HasTypes(code));
    }
    // The member list is read after the node holds its id, so a ClassWithId
    // inside it can name this record's metadata.
    const size_t memberCount = graph_.classes[node.classInfo].memberNames.size();
    // A member list stores its nulls, so runs of them would let a few bytes
    // stand for any number of values; every other value takes a byte at least.
    if (graph_.values.size() + scratch_.size() + memberCount > kMaxValuesPerByte * bytes_.size())
        Fail("more member values than " + std::to_string(kMaxValuesPerByte) + " for each byte of the stream");
    const uint32_t index = AddNode(std::move(node));
    const size_t base = scratch_.size();
    for (size_t i = 0; i < memberCount; ++i) {
        const ClassInfo& info = graph_.classes[graph_.nodes[index].classInfo];
        if (nullRun_) {
            --nullRun_;
            scratch_.push_back(Value{});
            continue;
        }
        const bool typed = !info.memberTypes.empty();
        if (typed && info.memberTypes[i] == BinaryType::Primitive) {
            scratch_.push_back(ReadPrimitive(info.primitiveTypes[i]));
        } else {
            size_t start = recordStart_;
            uint8_t startCode = recordCode_;
            Value v = ReadValueRecord(depth);
            scratch_.push_back(v);
            recordStart_ = start;
            recordCode_ = startCode;
        }
    }
    if (nullRun_) Fail("a run of nulls longer than the member list");
    // Inline records inside the list were finished (and moved out) first, so
    // this record's values are the top of the stack.
    Node& done = graph_.nodes[index];
    done.firstMember = static_cast<uint32_t>(graph_.values.size());
    done.memberCount = static_cast<uint32_t>(memberCount);
    graph_.values.insert(graph_.values.end(), scratch_.begin() + base, scratch_.end());
    scratch_.resize(base);
    return index;
}

uint32_t Reader::ReadClassInfo(bool system, bool withTypes) {
    ClassInfo info;
    info.name = String();
    int32_t count = I32();
    if (count < 0) Fail("negative member count");
    // Every member name takes at least one byte.
    if (static_cast<size_t>(count) > Left()) Fail("member count " + std::to_string(count) + " beyond the stream");
    info.memberNames.reserve(count);
    for (int32_t i = 0; i < count; ++i) info.memberNames.push_back(String());
    if (withTypes) ReadMemberTypes(info);
    if (!system) {
        int32_t libraryId = I32();
        auto it = libraries_.find(libraryId);
        if (it == libraries_.end()) Fail("library id " + std::to_string(libraryId) + " was never declared");
        info.library = it->second;
    }
    graph_.classes.push_back(std::move(info));
    return static_cast<uint32_t>(graph_.classes.size() - 1);
}

void Reader::ReadMemberTypes(ClassInfo& info) {
    const size_t count = info.memberNames.size();
    Need(count);
    info.memberTypes.resize(count);
    info.primitiveTypes.assign(count, PrimitiveType::None);
    info.typeNames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t t = U8();
        if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown member type " + std::to_string(t));
        info.memberTypes[i] = static_cast<BinaryType>(t);
    }
    for (size_t i = 0; i < count; ++i) {
        switch (info.memberTypes[i]) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("member " + info.memberNames[i] + " has unknown primitive type " + std::to_string(p));
            info.primitiveTypes[i] = static_cast<PrimitiveType>(p);
            break;
        }
        case BinaryType::SystemClass: info.typeNames[i] = String(); break;
        case BinaryType::Class: {
            info.typeNames[i] = String();
            int32_t libraryId = I32();
            if (!libraries_.count(libraryId))
                Fail("member " + info.memberNames[i] + " names library id " + std::to_string(libraryId) +
                     ", which was never declared");
            break;
        }
        default: break;
        }
    }
    // A primitive array member is an object, written as a record.
    for (size_t i = 0; i < count; ++i)
        if (info.memberTypes[i] == BinaryType::PrimitiveArray) info.primitiveTypes[i] = PrimitiveType::None;
}

Value Reader::ReadPrimitive(PrimitiveType type) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.type = type;
    const int size = PrimitiveSize(type);
    if (size > 0) {
        Need(size);
        uint64_t bits = 0;
        for (int i = 0; i < size; ++i) bits |= uint64_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += size;
        // Widen signed values so AsInt32 and friends read them back.
        if (type == PrimitiveType::SByte) bits = uint64_t(int64_t(int8_t(bits)));
        if (type == PrimitiveType::Int16) bits = uint64_t(int64_t(int16_t(bits)));
        if (type == PrimitiveType::Int32) bits = uint64_t(int64_t(int32_t(bits)));
        v.bits = bits;
        return v;
    }
    if (type == PrimitiveType::Char) {
        uint8_t lead = U8();
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0) Fail("malformed UTF-8 in a Char");
        Need(extra);
        std::string text(1, static_cast<char>(lead));
        text.append(reinterpret_cast<const char*>(bytes_.data() + pos_), extra);
        pos_ += extra;
        v.ref = static_cast<int32_t>(graph_.texts.size());
        graph_.texts.push_back(std::move(text));
        return v;
    }
    if (type == PrimitiveType::Decimal) {
        v.ref = static_cast<int32_t>(graph_.texts.size());
        graph_.texts.push_back(String());
        return v;
    }
    Fail("primitive type " + std::to_string(static_cast<int>(type)) + " cannot be a value");
}

Value Reader::ReadValueRecord(int depth) {
    for (;;) {
        recordStart_ = pos_;
        recordCode_ = 0;
        uint8_t code = U8();
        recordCode_ = code;
        Value v;
        switch (static_cast<RecordType>(code)) {
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return v;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
            uint32_t count = code == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : U32();
            if (count == 0 || count > uint32_t(std::numeric_limits<int32_t>::max())) Fail("null count " + std::to_string(count));
            nullRun_ = count - 1;
            return v;
        }
        case RecordType::MemberReference: {
            v.kind = Value::Kind::Reference;
            v.ref = I32();
            if (v.ref == 0) Fail("reference to object id 0");
            references_.push_back({v.ref, static_cast<uint32_t>(recordStart_)});
            return v;
        }
        case RecordType::MemberPrimitiveTyped: {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("unknown primitive type " + std::to_string(p));
            Value prim = ReadPrimitive(static_cast<PrimitiveType>(p));
            return prim;
        }
        case RecordType::MessageEnd: Fail("stream ends inside an object");
        default: break;
        }
        v.kind = Value::Kind::Inline;
        v.ref = static_cast<int32_t>(ReadObject(code, depth + 1));
        return v;
    }
}

uint32_t Reader::ReadArray(uint8_t code, int depth) {
    Node node;
    node.kind = Node::Kind::Array;
    node.record = code;
    node.offset = static_cast<uint32_t>(recordStart_);
    node.id = ObjectId();
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;
    if (code == static_cast<uint8_t>(RecordType::BinaryArray)) {
        uint8_t arrayType = U8();
        if (arrayType > static_cast<uint8_t>(BinaryArrayType::RectangularOffset))
            Fail("unknown array type " + std::to_string(arrayType));
        int32_t rank = I32();
        if (rank < 1 || rank > kMaxRank) Fail("rank " + std::to_string(rank) + " outside 1 to " + std::to_string(kMaxRank));
        uint64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            int32_t length = I32();
            if (length < 0) Fail("negative array length");
            total *= static_cast<uint64_t>(length);
            if (total > uint64_t(std::numeric_limits<int32_t>::max())) Fail("more than 2^31 elements");
        }
        if (arrayType >= static_cast<uint8_t>(BinaryArrayType::SingleOffset))
            for (int32_t i = 0; i < rank; ++i) I32();
        uint8_t t = U8();
        if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown element type " + std::to_string(t));
        type = static_cast<BinaryType>(t);
        if (type == BinaryType::Primitive || type == BinaryType::PrimitiveArray) {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("unknown primitive type " + std::to_string(p));
            if (type == BinaryType::Primitive) primitive = static_cast<PrimitiveType>(p);
        } else if (type == BinaryType::SystemClass) {
            String();
        } else if (type == BinaryType::Class) {
            String();
            int32_t libraryId = I32();
            if (!libraries_.count(libraryId)) Fail("library id " + std::to_string(libraryId) + " was never declared");
        }
        node.length = static_cast<uint32_t>(total);
    } else {
        int32_t length = I32();
        if (length < 0) Fail("negative array length");
        node.length = static_cast<uint32_t>(length);
        if (code == static_cast<uint8_t>(RecordType::ArraySinglePrimitive)) {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("unknown primitive type " + std::to_string(p));
            type = BinaryType::Primitive;
            primitive = static_cast<PrimitiveType>(p);
        } else if (code == static_cast<uint8_t>(RecordType::ArraySingleString)) {
            type = BinaryType::String;
        }
    }
    if (type == BinaryType::Primitive) {
        // Each element takes at least one byte, a fixed-size one exactly its size.
        const int size = PrimitiveSize(primitive);
        Need(static_cast<size_t>(uint64_t(node.length) * (size > 0 ? size : 1)));
    }
    const uint32_t index = AddNode(std::move(node));
    ReadElements(index, type, primitive, depth);
    return index;
}

void Reader::ReadElements(uint32_t index, BinaryType type, PrimitiveType primitive, int depth) {
    const uint32_t length = graph_.nodes[index].length;
    const size_t start = recordStart_;
    const uint8_t startCode = recordCode_;
    std::vector<std::pair<uint32_t, Value>> elements;
    for (uint32_t i = 0; i < length;) {
        if (type == BinaryType::Primitive) {
            elements.emplace_back(i, ReadPrimitive(primitive));
            ++i;
            continue;
        }
        Value v = ReadValueRecord(depth);
        recordStart_ = start;
        recordCode_ = startCode;
        if (v.kind != Value::Kind::Null) elements.emplace_back(i, v);
        uint64_t skip = 1 + uint64_t(nullRun_);
        nullRun_ = 0;
        if (skip > length - i) Fail("a run of nulls runs past the end of the array");
        i += static_cast<uint32_t>(skip);
    }
    Node& done = graph_.nodes[index];
    done.firstElement = static_cast<uint32_t>(graph_.elements.size());
    done.elementCount = static_cast<uint32_t>(elements.size());
    graph_.elements.insert(graph_.elements.end(), elements.begin(), elements.end());
}

}  // namespace nrbf
