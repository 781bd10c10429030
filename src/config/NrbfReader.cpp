/*
 * Decodes a .NET BinaryFormatter stream in one forward pass into a Graph, and throws an Error at
 * the first record it cannot accept. ReadAll takes the header, then record after record;
 * ReadObject sends each to ReadClass or ReadArray, which fetch members and elements through
 * ReadValueRecord, and that calls ReadObject again for inline objects. The methods share the
 * cursor pos_, the rest of a null run in nullRun_, and the current record's start and code for
 * error messages. Values of unfinished objects wait on scratch stacks, so a finished object's
 * values lie side by side in the graph.
 */
#include "config/NrbfReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "config/NrbfError.h"

namespace nrbf {

namespace {

// .NET arrays have at most 32 dimensions.
constexpr int kMaxRank = 32;
// Ceiling tested in ReadClass: a stream of 1,000 bytes may hold no more than 4,000 member values.
constexpr size_t kMaxValuesPerByte = 4;

// Room for n more, grown by half rather than doubled: while it moves, a list
// holds two and a half times its size, not three, and keeps less unused room.
template <class V>
void Room(V& list, size_t n) {
    if (list.size() + n <= list.capacity()) return;
    // A full list of 100 asked for one more gets max(101, 166) = 166. The 16 lets tiny lists grow
    // too, as half of capacity 0 or 1 is 0.
    list.reserve(std::max(list.size() + n, list.capacity() + list.capacity() / 2 + 16));
}

// These records end without a library id, so ReadClassInfo must not try to read one.
bool IsSystemClassRecord(uint8_t code) {
    return code == static_cast<uint8_t>(RecordType::SystemClassWithMembers) ||
           code == static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes);
}

// Without types in the record, ReadClass has to expect each member as a full record.
bool HasTypes(uint8_t code) {
    return code == static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes) ||
           code == static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes);
}

}  // namespace

// The reader's own lists draw on the same Budget as the graph, so the limit covers both together
// while decoding runs.
Reader::Reader(std::span<const uint8_t> bytes, size_t limit)
    : bytes_(bytes),
      budget_(std::make_shared<Budget>(limit)),
      graph_(bytes, budget_),
      libraries_(0, std::hash<int32_t>(), std::equal_to<int32_t>(),
                 Counted<std::pair<const int32_t, std::string_view>>(budget_.get())),
      references_(Counted<Pending>(budget_.get())),
      scratch_(Counted<Value>(budget_.get())),
      elementScratch_(Counted<std::pair<uint32_t, Value>>(budget_.get())) {}

// Never returns; callers rely on that and carry on as if the tested condition held. The error
// names whatever recordCode_ and recordStart_ hold at that moment, so they must be kept current.
void Reader::Fail(const std::string& what) const { throw Error(RecordName(recordCode_), recordStart_, what); }

void Reader::FailNeed(size_t n) const {
    Fail("needs " + std::to_string(n) + " more bytes, but only " + std::to_string(Left()) + " are left");
}

// The length prefix holds seven bits a byte, lowest first, with the top bit set while more follow:
// AC 02 is 0x2C + (2 << 7) = 300. The result points into the stream and copies nothing.
std::string_view Reader::StringView() {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28) Fail("string length prefix longer than 5 bytes");
        uint8_t b = U8();
        // The fifth byte may add only three bits, since 28 + 3 = 31. A set top bit passes here but
        // fails on the next turn, at shift 35.
        if (shift == 28 && (b & 0x78)) Fail("string length beyond 2^31");
        length |= uint32_t(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    // Comes before the view is made, so a view never reaches past the stream's end.
    Need(length);
    std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
}

// Negative ids are valid, zero is not. Refusing a repeated id here is what lets AddNode ignore the
// result of IdIndex::Insert.
int32_t Reader::ObjectId() {
    int32_t id = I32();
    if (id == 0) Fail("object id 0");
    if (const Node* earlier = graph_.Find(id))
        Fail("object id " + std::to_string(id) + " already used by the record at byte " +
             std::to_string(earlier->offset));
    return id;
}

// Hands back an index because the list may move when it next grows; a reference or pointer to the
// node would not outlive that.
uint32_t Reader::AddNode(Node node) {
    uint32_t index = static_cast<uint32_t>(graph_.nodes.size());
    Room(graph_.nodes, 1);
    graph_.nodes.push_back(node);
    graph_.byId.Insert(node.id, index);
    return index;
}

Graph Reader::Read() {
    try {
        ReadAll();
    } catch (const OverBudget& e) {
        // Caught here while the record fields still describe the record being read, so the message
        // can name it. Other Errors already do and pass through. The shift by 20 turns bytes into
        // megabytes.
        Fail("decoding needs more than " + std::to_string(e.limit()) + " bytes of memory (" +
             std::to_string(kHeldPerByte) + " for each byte of the stream, plus " + std::to_string(kHeldFixed >> 20) +
             " MB)");
    }
    // The reader's own stacks are empty now; give their memory back, and the
    // room the graph's lists grew into, before a table is bound from them.
    references_.clear();
    // Clearing alone would keep the capacity, and with it the charge on the budget.
    references_.shrink_to_fit();
    scratch_.shrink_to_fit();
    elementScratch_.shrink_to_fit();
    graph_.Trim();
    // The graph leaves the reader here, so Read can be used only once per Reader.
    return std::move(graph_);
}

// Accepts libraries and whole objects at the top level until MessageEnd; bytes after that record
// are not looked at. The id limit must be set before the first node is added, because it decides
// where IdIndex stores an id.
void Reader::ReadAll() {
    // Ids up to a quarter of the stream's length are indexed by array (at
    // most the stream's size in memory); every object takes at least five
    // bytes, so the .NET numbering stays below that.
    graph_.byId.SetDenseLimit(static_cast<uint32_t>(std::min<size_t>(bytes_.size() / 4 + 64, 1u << 28)));
    // About what a table stream needs, so that the list rarely grows.
    graph_.nodes.reserve(bytes_.size() / 32);
    // For a stream of 32,000 bytes these two reserve 1,000 nodes and 4,000 values, charged to the
    // budget at once.
    graph_.values.reserve(bytes_.size() / 8);
    ReadHeader();
    for (;;) {
        recordStart_ = pos_;
        recordCode_ = 0;
        // Named after the record that is lacking, as there is no current one to blame.
        if (Left() == 0) throw Error("MessageEnd", pos_, "stream ends before its MessageEnd record");
        uint8_t code = U8();
        recordCode_ = code;
        if (code == static_cast<uint8_t>(RecordType::MessageEnd)) break;
        if (code == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
            ReadLibrary();
            continue;
        }
        // Nulls, references and loose primitives end in ReadObject's failure, because nothing at
        // this level could hold them.
        ReadObject(code, 0);
        // ReadClass and ReadElements each use up or refuse the runs begun inside them, so nullRun_
        // is zero between top-level objects; this holds that rule.
        if (nullRun_) Fail("a run of nulls outside a member list or an array");
    }
    // Graph::Root indexes the nodes without a test of its own and depends on this one.
    if (!graph_.byId.Contains(graph_.rootId))
        throw Error("SerializedStreamHeader", 0, "root object id " + std::to_string(graph_.rootId) + " never appears");
    // A reference may point to an object written later, so it can be judged only once the whole
    // stream has been read.
    for (const Pending& p : references_)
        if (!graph_.byId.Contains(p.id))
            throw Error("MemberReference", p.offset, "object id " + std::to_string(p.id) + " never appears");
}

// The header is 17 bytes: the record code, then root id, header id, major and minor version as
// four Int32 values.
void Reader::ReadHeader() {
    recordStart_ = 0;
    recordCode_ = 0;
    if (Left() == 0) Fail("empty stream");
    uint8_t code = U8();
    if (code != 0) {
        // Set first so that the error names the record found instead of the header.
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

// Classes and members look their library up while they are read, so its record has to come before
// them.
void Reader::ReadLibrary() {
    int32_t id = I32();
    std::string_view name = StringView();
    if (!libraries_.emplace(id, name).second) Fail("library id " + std::to_string(id) + " declared twice");
}

// Reads the body of one object whose code byte is already consumed, and returns its node index.
// Depth counts objects written inside one another, and its limit bounds the recursion through
// ReadValueRecord.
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
        // The id stands before the text in the stream, so these two reads cannot change places.
        node.id = ObjectId();
        const std::string_view text = StringView();
        // Kept as an offset from the stream's start, which Graph::Text adds to its own `bytes`. An
        // empty text still has a valid offset, with length 0.
        node.a = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(text.data()) - bytes_.data());
        node.b = static_cast<uint32_t>(text.size());
        return AddNode(node);
    }
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString: return ReadArray(code, depth);
    // Fail throws, so neither this case nor the next falls through.
    case RecordType::SerializedStreamHeader: Fail("a second stream header");
    case RecordType::MethodCall:
    case RecordType::MethodReturn: Fail("remote method calls are not table data");
    default: break;
    }
    // Separates known records in the wrong place from codes that mean nothing: 18 to 20 are
    // unassigned numbers inside the range.
    if (code <= static_cast<uint8_t>(RecordType::MethodReturn) && code != 18 && code != 19 && code != 20)
        Fail("not allowed here");
    Fail("unknown record type " + std::to_string(code));
}

// Reads one class record with its members. The node is added first and its member range filled in
// last, because inline objects add nodes and values of their own in between.
uint32_t Reader::ReadClass(uint8_t code, int depth) {
    Node node;
    node.kind = Node::Kind::Class;
    node.record = code;
    node.offset = static_cast<uint32_t>(recordStart_);
    if (code == static_cast<uint8_t>(RecordType::ClassWithId)) {
        node.id = ObjectId();
        int32_t metadataId = I32();
        const Node* metadata = graph_.Find(metadataId);
        // The metadata id may name any earlier class record, even another ClassWithId, since each
        // node carries its class info's index. A hundred records of one class thus share one
        // ClassInfo.
        if (!metadata || metadata->kind != Node::Kind::Class)
            Fail("metadata id " + std::to_string(metadataId) + " names no earlier class record");
        node.a = metadata->classInfo();
    } else {
        node.id = ObjectId();
        node.a = ReadClassInfo(IsSystemClassRecord(code), HasTypes(code));
    }
    // The member list is read after the node holds its id, so a ClassWithId
    // inside it can name this record's metadata.
    const size_t memberCount = graph_.classes[node.classInfo()].memberNames.size();
    // A member list stores its nulls, so runs of them would let a few bytes
    // stand for any number of values; every other value takes a byte at least.
    if (graph_.values.size() + scratch_.size() + memberCount > kMaxValuesPerByte * bytes_.size())
        Fail("more member values than " + std::to_string(kMaxValuesPerByte) + " for each byte of the stream");
    // From here on the node is reached by index, as inline objects may make the list move.
    const uint32_t index = AddNode(node);
    // Marks where this object's values begin on the stack. An inline object pushes above it and
    // cuts back to its own mark before returning.
    const size_t base = scratch_.size();
    for (size_t i = 0; i < memberCount; ++i) {
        // Fetched again on each turn: reading the previous member may have added a class or node
        // and moved either list.
        const ClassInfo& info = graph_.classes[graph_.nodes[index].classInfo()];
        // These members have no bytes in the stream. A run of 3 comes back as one null with
        // nullRun_ 2, and the next two turns land here.
        if (nullRun_) {
            --nullRun_;
            scratch_.push_back(Value{});
            continue;
        }
        const bool typed = !info.memberTypes.empty();
        // A member declared primitive is written as bare bytes with no record code; anything else
        // is a record.
        if (typed && info.memberTypes[i] == BinaryType::Primitive) {
            scratch_.push_back(ReadPrimitive(info.primitiveTypes[i]));
        } else {
            // ReadValueRecord overwrites both fields. Putting them back lets a later failure name
            // this class, not the member read last.
            size_t start = recordStart_;
            uint8_t startCode = recordCode_;
            Value v = ReadValueRecord(depth);
            scratch_.push_back(v);
            recordStart_ = start;
            recordCode_ = startCode;
        }
    }
    // What is left would otherwise be taken as nulls by the enclosing object.
    if (nullRun_) Fail("a run of nulls longer than the member list");
    // Inline records inside the list were finished (and moved out) first, so
    // this record's values are the top of the stack.
    Node& done = graph_.nodes[index];
    // No more nodes are added from here on, so the reference `done` stays valid.
    Room(graph_.values, memberCount);
    graph_.values.insert(graph_.values.end(), scratch_.begin() + base, scratch_.end());
    // Taken after the insert, so the count is subtracted: 10 values before and 3 members give 13 -
    // 3 = 10, the first of them.
    done.b = static_cast<uint32_t>(graph_.values.size() - memberCount);
    done.c = static_cast<uint32_t>(memberCount);
    scratch_.resize(base);
    return index;
}

// Reads in the stream's fixed order: class name, member count, names, types if the record has
// them, and last the library id unless it is a system class.
uint32_t Reader::ReadClassInfo(bool system, bool withTypes) {
    ClassInfo info(budget_.get());
    info.name = StringView();
    int32_t count = I32();
    // Tested before the cast to size_t below, which would turn -1 into a huge number.
    if (count < 0) Fail("negative member count");
    // Every member name takes at least one byte.
    if (static_cast<size_t>(count) > Left()) Fail("member count " + std::to_string(count) + " beyond the stream");
    info.memberNames.reserve(count);
    for (int32_t i = 0; i < count; ++i) info.memberNames.push_back(StringView());
    if (withTypes) ReadMemberTypes(info);
    if (!system) {
        int32_t libraryId = I32();
        auto it = libraries_.find(libraryId);
        if (it == libraries_.end()) Fail("library id " + std::to_string(libraryId) + " was never declared");
        info.library = it->second;
    }
    // Added only when complete, so a node can never refer to a half-read class.
    graph_.classes.push_back(std::move(info));
    return static_cast<uint32_t>(graph_.classes.size() - 1);
}

// Two passes, because the stream first lists the type codes of all members and only then the extra
// details, for those members whose type has some.
void Reader::ReadMemberTypes(ClassInfo& info) {
    const size_t count = info.memberNames.size();
    // One code byte per member must be there before the three lists are sized by the count.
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
        // Both kinds are followed by a primitive type code, which must be consumed for either one.
        case BinaryType::PrimitiveArray: {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("member " + std::string(info.memberNames[i]) + " has unknown primitive type " + std::to_string(p));
            info.primitiveTypes[i] = static_cast<PrimitiveType>(p);
            break;
        }
        case BinaryType::SystemClass: info.typeNames[i] = StringView(); break;
        case BinaryType::Class: {
            info.typeNames[i] = StringView();
            int32_t libraryId = I32();
            // The library id is checked but not kept; only the class name goes into typeNames.
            if (!libraries_.count(libraryId))
                Fail("member " + std::string(info.memberNames[i]) + " names library id " + std::to_string(libraryId) +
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

// Expects a type that passed IsKnownPrimitive. Values of up to four bytes are kept in the Value
// itself, the rest as an index into one of the graph's lists.
Value Reader::ReadPrimitive(PrimitiveType type) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.type = type;
    const int size = PrimitiveSize(type);
    if (size > 0) {
        Need(size);
        uint64_t bits = 0;
        // Little-endian, so byte i lands 8 * i bits up.
        for (int i = 0; i < size; ++i) bits |= uint64_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += size;
        if (size == 8) {
            v.ref = static_cast<int32_t>(graph_.wide.size());
            graph_.wide.push_back(bits);
            return v;
        }
        // Widen signed values so AsInt32 reads them back.
        if (type == PrimitiveType::SByte) bits = uint64_t(int64_t(int8_t(bits)));
        // Int16 bytes FE FF read as 0xFFFE and become -2 in ref. Int32 needs no such step, as it
        // already fills all 32 bits.
        if (type == PrimitiveType::Int16) bits = uint64_t(int64_t(int16_t(bits)));
        v.ref = static_cast<int32_t>(static_cast<uint32_t>(bits));
        return v;
    }
    // Char and Decimal: their text, in the stream.
    std::string_view text;
    if (type == PrimitiveType::Decimal) {
        // StringView leaves the length prefix out of the text.
        text = StringView();
    } else {
        const size_t start = pos_;
        // A Char has no length prefix, so skipping it is how its end is found; the view then
        // covers the bytes passed over.
        SkipPrimitive(type);
        text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + start), pos_ - start);
    }
    v.ref = static_cast<int32_t>(graph_.texts.size());
    graph_.texts.push_back(text);
    return v;
}

// Moves past one value without keeping it. ReadPrimitive uses it to measure a Char, ReadElements
// to step over elements of varying length.
void Reader::SkipPrimitive(PrimitiveType type) {
    const int size = PrimitiveSize(type);
    if (size > 0) {
        Need(size);
        pos_ += size;
        return;
    }
    if (type == PrimitiveType::Char) {
        uint8_t lead = U8();
        // The lead byte tells how many bytes follow: E2 shifted right by 4 is 14, so a character
        // starting with E2 has two more. A continuation byte such as 82 fits no pattern and fails.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0) Fail("malformed UTF-8 in a Char");
        Need(extra);
        pos_ += extra;
        return;
    }
    if (type == PrimitiveType::Decimal) {
        StringView();
        return;
    }
    Fail("primitive type " + std::to_string(static_cast<int>(type)) + " cannot be a value");
}

// Reads one member or element written as a record. It loops because library declarations may stand
// in front of the value.
Value Reader::ReadValueRecord(int depth) {
    for (;;) {
        recordStart_ = pos_;
        recordCode_ = 0;
        uint8_t code = U8();
        recordCode_ = code;
        Value v;
        switch (static_cast<RecordType>(code)) {
        // The continue goes to the for loop, where the record fields are set anew for the record
        // that follows.
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return v;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
            uint32_t count = code == static_cast<uint8_t>(RecordType::ObjectNullMultiple256) ? U8() : U32();
            // A count of 0 would wrap round to the largest uint32_t in the subtraction below.
            if (count == 0 || count > uint32_t(std::numeric_limits<int32_t>::max())) Fail("null count " + std::to_string(count));
            // This call delivers the first null and leaves the others to the caller: a count of 5
            // sets nullRun_ to 4.
            nullRun_ = count - 1;
            return v;
        }
        case RecordType::MemberReference: {
            v.kind = Value::Kind::Reference;
            v.ref = I32();
            if (v.ref == 0) Fail("reference to object id 0");
            Room(references_, 1);
            // Kept with its offset, so that ReadAll can name the exact place if the id never turns
            // up.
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
        // The object's node index goes into ref, so an inline value needs no id lookup later.
        v.ref = static_cast<int32_t>(ReadObject(code, depth + 1));
        return v;
    }
}

// Reads the array's shape and element type, then adds the node before its elements, so that their
// ids are checked against this array's id as well.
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
            // The total stays below 2^31 after each step, so the next product fits in 64 bits.
            // Lengths of 70,000 by 70,000 make 4,900,000,000 and fail below; a zero length makes
            // the array empty.
            total *= static_cast<uint64_t>(length);
            if (total > uint64_t(std::numeric_limits<int32_t>::max())) Fail("more than 2^31 elements");
        }
        // The kinds with offsets carry one lower bound per dimension. They are read to move past
        // them and not kept; elements are numbered from 0 in stream order.
        if (arrayType >= static_cast<uint8_t>(BinaryArrayType::SingleOffset))
            for (int32_t i = 0; i < rank; ++i) I32();
        uint8_t t = U8();
        if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) Fail("unknown element type " + std::to_string(t));
        type = static_cast<BinaryType>(t);
        if (type == BinaryType::Primitive || type == BinaryType::PrimitiveArray) {
            uint8_t p = U8();
            if (!IsKnownPrimitive(p)) Fail("unknown primitive type " + std::to_string(p));
            // Elements that are themselves primitive arrays come as records, so `primitive` stays
            // None for them.
            if (type == BinaryType::Primitive) primitive = static_cast<PrimitiveType>(p);
        } else if (type == BinaryType::SystemClass) {
            // The element class name is not kept, but has to be read to reach what follows.
            StringView();
        } else if (type == BinaryType::Class) {
            StringView();
            int32_t libraryId = I32();
            if (!libraries_.count(libraryId)) Fail("library id " + std::to_string(libraryId) + " was never declared");
        }
        node.a = static_cast<uint32_t>(total);
    } else {
        // The single-dimension records hold just a length here, without rank or bounds.
        int32_t length = I32();
        if (length < 0) Fail("negative array length");
        node.a = static_cast<uint32_t>(length);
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
        // Ten UInt16 elements need 20 bytes. Passing this before the node is added lets
        // Graph::PrimitiveElement test only the index.
        Need(static_cast<size_t>(uint64_t(node.length()) * (size > 0 ? size : 1)));
        // Left in the stream: a node is all they cost.
        node.elementType = primitive;
        // The cursor stands at element 0 now; ReadElements moves it on.
        node.b = static_cast<uint32_t>(pos_);
    }
    const uint32_t index = AddNode(node);
    ReadElements(index, type, primitive, depth);
    return index;
}

// Moves the cursor past primitive elements, or reads the others as records and stores the non-null
// ones with their index.
void Reader::ReadElements(uint32_t index, BinaryType type, PrimitiveType primitive, int depth) {
    const uint32_t length = graph_.nodes[index].length();
    if (type == BinaryType::Primitive) {
        const int size = PrimitiveSize(primitive);
        if (size > 0) {
            Need(size_t(length) * size);
            pos_ += size_t(length) * size;
        } else {
            // Char and Decimal elements vary in length, so the end is found only by stepping over
            // them one by one.
            for (uint32_t i = 0; i < length; ++i) SkipPrimitive(primitive);
        }
        return;
    }
    const size_t start = recordStart_;
    const uint8_t startCode = recordCode_;
    // Inline records among the elements may be arrays whose elements go on
    // the stack above these, and are moved out before these are.
    const size_t base = elementScratch_.size();
    for (uint32_t i = 0; i < length;) {
        Value v = ReadValueRecord(depth);
        recordStart_ = start;
        recordCode_ = startCode;
        // Nulls are left out; the stored index i shows where the gaps are.
        if (v.kind != Value::Kind::Null) elementScratch_.emplace_back(i, v);
        // In an array of 10, a run of 5 nulls at i = 3 leaves nullRun_ 4, so skip is 5 and i moves
        // to 8. A long run costs a single turn.
        uint64_t skip = 1 + uint64_t(nullRun_);
        nullRun_ = 0;
        // Since i is below length here, the subtraction cannot wrap.
        if (skip > length - i) Fail("a run of nulls runs past the end of the array");
        i += static_cast<uint32_t>(skip);
    }
    const size_t count = elementScratch_.size() - base;
    Room(graph_.elements, count);
    // Inner arrays have already moved theirs out, so this array's elements go in as one unbroken
    // stretch, which Graph::Elements needs for its span.
    graph_.elements.insert(graph_.elements.end(), elementScratch_.begin() + base, elementScratch_.end());
    elementScratch_.resize(base);
    Node& done = graph_.nodes[index];
    // With 7 elements stored before and 2 added, b is 9 - 2 = 7.
    done.b = static_cast<uint32_t>(graph_.elements.size() - count);
    done.c = static_cast<uint32_t>(count);
}

}  // namespace nrbf
