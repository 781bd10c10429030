/*
 * Feeds hand-built binary streams to nrbf::Reader and TableStream::Read and checks either the
 * graph that comes back or the exact error text. StreamBuilder appends records to one byte buffer,
 * so the order of its calls is the order of the stream. The first tests read well-formed streams,
 * then cut one short and swell another with nulls. The parameterized suite spoils one thing per
 * case: its builder writes the stream and notes the offset of the record to be blamed, and a
 * single test body compares the whole message.
 */
#include "config/NrbfReader.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamBuilder.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace {

using config_test::StreamBuilder;
using nrbf::BinaryType;
using nrbf::PrimitiveType;

// Goes through the full table read, so an error raised while parsing records and one raised while
// matching them to ShopDataConfig come back the same way. An accepted stream yields "no error",
// which matches no expected message. Exceptions of another type are not caught and fail the test.
std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    try {
        TableStream::Read<Assets::Config::ShopDataConfig>(bytes);
    } catch (const nrbf::Error& e) {
        return e.what();
    }
    return "no error";
}

// Records the table streams themselves never use, but that the formatter
// writes for other graphs: untyped member lists with boxed primitives, runs of
// nulls in members and arrays, arrays with bounds, primitive and string arrays.
TEST(NrbfReaderTest, ReadsTheGeneralRecords) {
    StreamBuilder b;
    nrbf::Writer& w = b.w;
    // The root is id 1, the class record written next. Its members d and e refer forward to ids 2
    // and 3, which appear later at the top level, so the reader has to accept references to
    // objects it has not met yet.
    w.Header(1);
    // SystemClassWithMembers: names only, values as records.
    w.U8(2);
    w.I32(1);
    w.String("Sample.Box");
    w.I32(5);
    for (const char* n : {"a", "b", "c", "d", "e"}) w.String(n);
    w.U8(8);  // MemberPrimitiveTyped Int64
    w.U8(9);
    // Little-endian Int64: the low byte 0xfe comes first and seven 0xff bytes follow, which is -2
    // in two's complement.
    for (int i = 0; i < 8; ++i) w.U8(i == 0 ? 0xfe : 0xff);  // -2
    w.U8(13);  // ObjectNullMultiple256: b and c
    // One null record with count 2 fills two member slots. The next value written therefore
    // belongs to d, not c.
    w.U8(2);
    w.Reference(2);
    w.Reference(3);
    // ArraySinglePrimitive of three Int16.
    w.U8(15);
    w.I32(2);
    w.I32(3);
    w.U8(7);
    // Each Int16 goes out low byte first: 300 is 0x012c, written as 2c 01, and -1 is ff ff.
    for (int v : {1, -1, 300}) {
        w.U8(uint8_t(v));
        w.U8(uint8_t(v >> 8));
    }
    // BinaryArray, rectangular with lower bounds, 2x3 strings: one string, a run of 5 nulls.
    w.U8(7);
    w.I32(3);
    // Array type 5 is a rectangular array with lower bounds. After it come the rank 2, the lengths
    // 2 and 3, the lower bounds 1 and 1, and element type 1 for String. The lengths give 2 * 3 = 6
    // elements, which the one string and the run of 5 nulls fill exactly.
    w.U8(5);
    w.I32(2);
    w.I32(2);
    w.I32(3);
    w.I32(1);
    w.I32(1);
    w.U8(1);
    w.ObjectString(4, "x");
    w.U8(14);
    w.I32(5);
    // ArraySingleString that names the earlier string.
    w.U8(17);
    // No member refers to id 5, so the test reaches this array through Find rather than from the
    // root. Its first element points back to string 4, which was defined inline inside the other
    // array.
    w.I32(5);
    w.I32(2);
    w.Reference(4);
    w.Null();
    w.MessageEnd();

    nrbf::Graph g = nrbf::Reader(b.bytes()).Read();
    const auto members = g.Members(g.Root());
    // Five values for five declared members shows that the run of two nulls was expanded into
    // separate entries. The ASSERT also guards the indexing below.
    ASSERT_EQ(members.size(), 5u);
    EXPECT_TRUE(members[0].IsPrimitive(PrimitiveType::Int64));
    EXPECT_EQ(static_cast<int64_t>(g.Bits(members[0])), -2);
    EXPECT_EQ(members[1].kind, nrbf::Value::Kind::Null);
    EXPECT_EQ(members[2].kind, nrbf::Value::Kind::Null);
    const nrbf::Node* shorts = g.TargetOf(members[3], g.Root(), nrbf::Node::Kind::Array, "d");
    ASSERT_NE(shorts, nullptr);
    // Primitive elements stay in the stream, read on demand.
    EXPECT_TRUE(g.Elements(*shorts).empty());
    EXPECT_EQ(shorts->length(), 3u);
    // Bits are widened with the sign: the Int16 ff ff must read back as -1 in 64 bits, not as
    // 65535. Index 3 is one past the last element and gives an empty optional instead of a value.
    EXPECT_EQ(static_cast<int64_t>(g.PrimitiveElement(*shorts, 1).value()), -1);
    EXPECT_EQ(g.PrimitiveElement(*shorts, 2).value(), 300u);
    EXPECT_FALSE(g.PrimitiveElement(*shorts, 3).has_value());
    const nrbf::Node* grid = g.TargetOf(members[4], g.Root(), nrbf::Node::Kind::Array, "e");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->length(), 6u);
    // Elements lists index and value pairs and leaves nulls out. Six elements with one string give
    // a single entry at index 0, while length() still reports 6.
    ASSERT_EQ(g.Elements(*grid).size(), 1u);
    EXPECT_EQ(g.Elements(*grid)[0].first, 0u);
    EXPECT_EQ(g.TargetOf(g.Elements(*grid)[0].second, *grid, nrbf::Node::Kind::String, "e[0]")->a, g.Find(4)->a);
    EXPECT_EQ(g.Text(*g.Find(4)), "x");
    const nrbf::Node& strings = *g.Find(5);
    ASSERT_EQ(g.Elements(strings).size(), 1u);
    EXPECT_EQ(g.Text(*g.Target(g.Elements(strings)[0].second, strings, "s")), "x");
}

TEST(NrbfReaderTest, IgnoresBytesAfterTheEnd) {
    StreamBuilder b;
    b.OneRecordTable();
    // Taken before the extra bytes go in, so it is the offset just past MessageEnd. The first
    // appended byte, 0x63, is an unknown record type and would raise an error if the reader went
    // on.
    const size_t end = b.bytes().size();
    b.bytes().insert(b.bytes().end(), {0x63, 0x00, 0xff, 0x07});
    nrbf::Reader reader(b.bytes());
    reader.Read();
    EXPECT_EQ(reader.end(), end);
    EXPECT_EQ(TableStream::Read<Assets::Config::ShopDataConfig>(b.bytes())->m_Datas.size(), 1u);
}

// Every prefix of a valid stream is refused with an error, never a crash.
TEST(NrbfReaderTest, EveryTruncationIsAnError) {
    StreamBuilder b;
    b.OneRecordTable();
    const std::vector<uint8_t> whole = b.bytes();
    // Runs from the empty stream up to one byte short of the whole. The last cut removes just the
    // MessageEnd byte, so a graph whose objects are complete must still be refused without its end
    // record.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
        EXPECT_THROW(nrbf::Reader(cut).Read(), nrbf::Error) << "cut at " << n;
    }
}

// Nulls in a member list are stored, one value each, so without a bound a run
// of them would let a few bytes stand for a member list of any length, again
// for every record that shares the metadata: 12 KB of stream, 24 MB of values.
TEST(NrbfReaderTest, RunsOfNullsCannotMultiplyMemberLists) {
    // Builds `records` objects that share the member list of object 1. Each object after the first
    // costs 14 bytes, 9 for ClassWithId and 5 for the null run, yet stands for `members` values.
    auto stream = [](int members, int records) {
        StreamBuilder b;
        b.w.Header(1);
        b.w.ClassWithMembersAndTypes(1, "Wide", std::vector<nrbf::MemberType>(members, {"m", BinaryType::Object, PrimitiveType::None, {}, 0}), 0);
        for (int32_t id = 1; id <= records; ++id) {
            if (id > 1) b.w.ClassWithId(id, 1);
            b.w.U8(14);  // ObjectNullMultiple: every member
            b.w.I32(members);
        }
        b.w.MessageEnd();
        return b.bytes();
    };
    // 2000 members times 500 records would be 1,000,000 stored values. The small stream below uses
    // the same records but needs 9 * 20 = 180 values, so a limit must tell the two apart by size
    // and not by the use of null runs.
    EXPECT_THROW(nrbf::Reader(stream(2000, 500)).Read(), nrbf::Error);
    // Records of empty fields written as runs still read.
    const nrbf::Graph g = nrbf::Reader(stream(9, 20)).Read();
    EXPECT_EQ(g.values.size(), 9u * 20);
}

// One malformed stream and the error it must raise. `build` writes the stream and sets `offset` to
// the start of the record the message should blame, normally by calling Mark() just before writing
// that record. The offsets then follow the builder when lengths before them change, apart from the
// few written as numbers.
struct HostileCase {
    const char* name;
    std::function<void(StreamBuilder&, size_t& offset)> build;
    // The message names the record and the offset, then what is wrong.
    std::string record;
    std::string what;
};

// Lets GoogleTest print the case by its name when it reports a parameter.
std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.name; }

class HostileStreamTest : public ::testing::TestWithParam<HostileCase> {};

// Compares the complete text "<record> at byte <offset>: <what>", so a changed word, a different
// blamed record or a shifted offset each fail the case.
TEST_P(HostileStreamTest, IsRefusedWithRecordAndOffset) {
    const HostileCase& c = GetParam();
    StreamBuilder b;
    size_t offset = 0;
    c.build(b, offset);
    EXPECT_EQ(ErrorOf(b.bytes()), c.record + " at byte " + std::to_string(offset) + ": " + c.what);
}

// The prefix of OneRecordTable up to the pair array, with the map's pairs at id 5.
void UpToPairs(StreamBuilder& b) {
    // Leaves the stream right after the map's KeyValuePairs reference. The map has a HashSize of
    // 3, so pairs are expected, and the case must go on with an array under id 5.
    b.Begin();
    b.Root();
    b.w.Reference(3);
    b.Map(3, 3, true);
    b.w.Reference(5);
}

// The last argument makes `name` part of the test name, so GoogleTest needs each name to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStreamTest,
    ::testing::Values(
        HostileCase{"Empty", [](StreamBuilder&, size_t& at) { at = 0; }, "SerializedStreamHeader", "empty stream"},
        HostileCase{"NoHeader",
                    [](StreamBuilder& b, size_t& at) {
                        at = 0;
                        // 12 is the BinaryLibrary record type, a valid record in the wrong place:
                        // the header has to come first.
                        b.w.U8(12);
                    },
                    "BinaryLibrary", "a stream must begin with SerializedStreamHeader"},
        HostileCase{"UnknownRecord",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.U8(0x63);
                    },
                    "record type 99", "unknown record type 99"},
        HostileCase{"RecordNotAllowedAtTop",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.Reference(4);
                    },
                    "MemberReference", "not allowed here"},
        HostileCase{"NoMessageEnd",
                    [](StreamBuilder& b, size_t& at) {
                        b.OneRecordTable();
                        // MessageEnd is a single byte, so dropping one byte removes exactly that
                        // record. The error then points at the new end of the stream, where the
                        // record was expected.
                        b.bytes().pop_back();
                        at = b.bytes().size();
                    },
                    "MessageEnd", "stream ends before its MessageEnd record"},
        HostileCase{"DuplicateId",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        // This string starts at byte 85, directly after the header and library,
                        // which is the offset quoted in the expected text. Renaming the library to
                        // a different length would move it.
                        b.w.ObjectString(5, "a");
                        at = b.Mark();
                        b.w.ObjectString(5, "b");
                    },
                    "BinaryObjectString", "object id 5 already used by the record at byte 85"},
        HostileCase{"IdZero",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.ObjectString(0, "a");
                    },
                    "BinaryObjectString", "object id 0"},
        HostileCase{"ReferenceNeverResolves",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        b.Root();
                        // Marked after Root, because the unresolved reference itself is blamed and
                        // not the class record that holds it.
                        at = b.Mark();
                        b.w.Reference(99);
                        b.w.MessageEnd();
                    },
                    "MemberReference", "object id 99 never appears"},
        HostileCase{"RootNeverAppears",
                    [](StreamBuilder& b, size_t& at) {
                        at = 0;
                        // The header promises root 4, but Root() writes its object under id 1. The
                        // header made the false promise, so the expected offset is 0.
                        b.Begin(4);
                        b.Root();
                        b.w.Null();
                        b.w.MessageEnd();
                    },
                    "SerializedStreamHeader", "root object id 4 never appears"},
        HostileCase{"MapIsAString",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        b.Root();
                        b.w.Reference(3);
                        // For a wrong kind of object the target is blamed, not the reference to
                        // it, so the mark sits on the string.
                        at = b.Mark();
                        b.w.ObjectString(3, "not a map");
                        b.w.MessageEnd();
                    },
                    "BinaryObjectString", "m_Datas should be a class record, but this is a string"},
        HostileCase{"StringLongerThanStream",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.U8(6);
                        b.w.I32(3);
                        // 0x7f is the largest length that fits in one prefix byte. It announces
                        // 127 bytes, and the single 'a' after it is what the message counts as
                        // left.
                        b.w.U8(0x7f);
                        b.w.U8('a');
                    },
                    "BinaryObjectString", "needs 127 more bytes, but only 1 are left"},
        HostileCase{"MemberCountBeyondStream",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.U8(5);
                        b.w.I32(1);
                        b.w.String("X");
                        // The stream ends right after the count, so the count has to be refused
                        // against the bytes that remain, before names are read for it.
                        b.w.I32(0x7fffffff);
                    },
                    "ClassWithMembersAndTypes", "member count 2147483647 beyond the stream"},
        HostileCase{"PrimitiveArrayBeyondStream",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.U8(15);
                        b.w.I32(3);
                        // 0x10000000 elements of 8 bytes each (type 9, Int64) make 2147483648
                        // bytes, one more than a signed 32-bit integer holds. The exact figure in
                        // the message shows that the product did not wrap.
                        b.w.I32(0x10000000);
                        b.w.U8(9);
                    },
                    "ArraySinglePrimitive", "needs 2147483648 more bytes, but only 0 are left"},
        HostileCase{"TooDeep",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        // Each record's one member is filled inline by the next record, so every
                        // pass goes one level deeper. Depth starts at 0 and runs to kMaxDepth + 1,
                        // and `at` is overwritten each time, which leaves it on the last and
                        // deepest record, the one that breaks the limit of 32.
                        for (int depth = 0; depth <= nrbf::Reader::kMaxDepth + 1; ++depth) {
                            at = b.Mark();
                            b.w.ClassWithMembersAndTypes(depth + 1, "Sample.Node",
                                                         {{"next", BinaryType::Object, PrimitiveType::None, {}, 0}}, 0);
                        }
                    },
                    "SystemClassWithMembersAndTypes", "records nested deeper than 32"},
        HostileCase{"UnknownMetadata",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.ClassWithId(3, 77);
                    },
                    "ClassWithId", "metadata id 77 names no earlier class record"},
        HostileCase{"UndeclaredLibrary",
                    [](StreamBuilder& b, size_t& at) {
                        // Calls Header directly because Begin would also declare a library. Here
                        // no library exists when the class names id 9.
                        b.w.Header(1);
                        at = b.Mark();
                        b.w.ClassWithMembersAndTypes(1, "X", {}, 9);
                    },
                    "ClassWithMembersAndTypes", "library id 9 was never declared"},
        HostileCase{"LibraryTwice",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        // The name differs from the first declaration, but the id alone decides:
                        // Begin has already used kLibrary.
                        b.w.Library(StreamBuilder::kLibrary, "again");
                    },
                    "BinaryLibrary", "library id 2 declared twice"},
        HostileCase{"RankZero",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.w.U8(7);
                        b.w.I32(3);
                        b.w.U8(0);
                        b.w.I32(0);
                    },
                    "BinaryArray", "rank 0 outside 1 to 32"},
        HostileCase{"NullCountZero",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        b.w.U8(16);
                        b.w.I32(3);
                        b.w.I32(4);
                        // The mark is on the null record inside the array. A count of 0 is wrong
                        // by itself, whatever the array, so that record is blamed.
                        at = b.Mark();
                        b.w.U8(13);
                        b.w.U8(0);
                    },
                    "ObjectNullMultiple256", "null count 0"},
        HostileCase{"NullRunPastArrayEnd",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        // Here the array is blamed instead: the run of 5 is a valid record and is
                        // too long only against the array's length of 4.
                        at = b.Mark();
                        b.w.U8(16);
                        b.w.I32(3);
                        b.w.I32(4);
                        b.w.U8(14);
                        b.w.I32(5);
                    },
                    "ArraySingleObject", "a run of nulls runs past the end of the array"},
        // Two billion nulls are counted, not stored; the pairs are then refused.
        HostileCase{"BillionsOfNullPairs",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        at = b.Mark();
                        b.w.U8(16);
                        b.w.I32(5);
                        // Length and run are both 2147483647, so the array is well formed and
                        // parsing succeeds. The refusal comes later, when the table needs a pair
                        // and finds a null.
                        b.w.I32(0x7fffffff);
                        b.w.U8(14);
                        b.w.I32(0x7fffffff);
                        b.w.MessageEnd();
                    },
                    "ArraySingleObject", "a key/value pair is null"},
        // Primitive elements stay in the stream; they are no pairs.
        HostileCase{"PairsArePrimitives",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        at = b.Mark();
                        b.w.U8(15);
                        b.w.I32(5);
                        b.w.I32(2);
                        b.w.U8(static_cast<uint8_t>(PrimitiveType::UInt32));
                        b.w.U32(7);
                        b.w.U32(8);
                        b.w.MessageEnd();
                    },
                    "ArraySinglePrimitive", "KeyValuePairs is an array of UInt32, not of pairs"},
        HostileCase{"WrongRootClass",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        b.Root("BoxDataConfig");
                        b.w.Null();
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes",
                    "the root object is class Assets.Config.BoxDataConfig, not Assets.Config.ShopDataConfig"},
        HostileCase{"NullMap",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        at = b.Mark();
                        // A null carries no id or class of its own, so the error points at the
                        // root record that holds it.
                        b.Root();
                        b.w.Null();
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes", "m_Datas is null"},
        HostileCase{"PairsMissing",
                    [](StreamBuilder& b, size_t& at) {
                        b.Begin();
                        b.Root();
                        b.w.Reference(3);
                        at = b.Mark();
                        // Without pairs the map is valid only when HashSize is 0. The 3 passed
                        // here contradicts the missing member.
                        b.Map(3, 3, false);
                        b.w.MessageEnd();
                    },
                    "SystemClassWithMembersAndTypes", "HashSize is not 0 but there is no KeyValuePairs member"},
        HostileCase{"DuplicateKey",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        b.PairsArray(5, 2);
                        b.Pair(-6, -6, 7);
                        b.w.Reference(7);
                        at = b.Mark();
                        // The pair ids -6 and -8 differ, so the graph itself is valid and only the
                        // repeated key 7 is wrong. The second pair is a ClassWithId record because
                        // it borrows the first one's metadata, hence the record name expected.
                        b.Pair(-8, -6, 7);
                        b.w.Reference(7);
                        b.ShopHeader(7);
                        b.ShopValues(7, 10);
                        b.w.MessageEnd();
                    },
                    "ClassWithId", "key 7 appears twice"},
        HostileCase{"RecordOfAnotherClass",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        b.PairsArray(5, 1);
                        b.Pair(-6, -6, 7);
                        // The pair's value points back to the root, an object that exists but has
                        // another class. This shows that the class is checked and not merely that
                        // the reference resolves.
                        b.w.Reference(1);
                        at = 85;  // the root, right after header and library
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes",
                    "the record under key 7 is class Assets.Config.ShopDataConfig, not Assets.Config.ShopData"},
        HostileCase{"FieldOfWrongType",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        b.PairsArray(5, 1);
                        b.Pair(-6, -6, 7);
                        b.w.Reference(7);
                        at = b.Mark();
                        // Int32 and UInt32 are both 4 bytes wide, so the values after the header
                        // still line up and the declared type is the only thing wrong.
                        b.ShopHeader(7, PrimitiveType::Int32);
                        b.ShopValues(7, 8);
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes", "member ID should be a UInt32"},
        HostileCase{"FieldMissing",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        b.PairsArray(5, 1);
                        b.Pair(-6, -6, 7);
                        b.w.Reference(7);
                        at = b.Mark();
                        // Header and values must both leave out Had. If just one did, the reader
                        // would take the wrong number of bytes and report a different error.
                        b.ShopHeader(7, PrimitiveType::UInt32, false);
                        b.ShopValues(7, 8, false);
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes", "member Had is missing"},
        // A record whose name is the record itself: a cycle is a wrong kind, not a loop.
        HostileCase{"StringFieldIsItsOwnRecord",
                    [](StreamBuilder& b, size_t& at) {
                        UpToPairs(b);
                        b.PairsArray(5, 1);
                        b.Pair(-6, -6, 7);
                        b.w.Reference(7);
                        at = b.Mark();
                        b.ShopHeader(7);
                        // Nine values in declared order: the ID, then Describe_CN as a reference
                        // to this same record, three nulls for the other texts and four zeros for
                        // the remaining numbers.
                        b.w.U32(7);
                        b.w.Reference(7);
                        for (int i = 0; i < 3; ++i) b.w.Null();
                        for (int i = 0; i < 4; ++i) b.w.U32(0);
                        b.w.MessageEnd();
                    },
                    "ClassWithMembersAndTypes", "Describe_CN should be a string, but this is a class record"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
