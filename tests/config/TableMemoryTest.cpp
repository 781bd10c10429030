// What reading a table stream may hold: at most 8 bytes for each byte of the
// stream plus 16 MB, the stream's own bytes included, whatever the stream.
// The heap is measured by a counting operator new (HeapCounter.h), so these
// check the bound by behaviour, not by timing.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tools/tablegen/TableJson.h"
#include "HeapCounter.h"
#include "LargeStreams.h"
#include "StreamBuilder.h"
#include "config/NrbfReader.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace {

using config_test::StreamBuilder;
using nrbf::BinaryType;
using nrbf::PrimitiveType;

size_t Bound(size_t streamBytes) { return 8 * streamBytes + (size_t(16) << 20); }

// Everything written to it is dropped.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A 64 KB text named by all four text fields of 1,000 records: 130 KB of
// stream that would copy into 256 MB of texts.
std::vector<uint8_t> SharedLongText() {
    constexpr int kRecords = 1000;
    StreamBuilder b;
    b.Begin();
    b.Root();
    b.w.Reference(3);
    b.Map(3, 1103, true);
    b.w.Reference(5);
    b.PairsArray(5, kRecords);
    for (int i = 0; i < kRecords; ++i) {
        b.Pair(-(6 + 2 * i), -6, static_cast<uint32_t>(i));
        b.w.Reference(7 + 2 * i);
    }
    for (int i = 0; i < kRecords; ++i) {
        if (i == 0)
            b.ShopHeader(7);
        else
            b.w.ClassWithId(7 + 2 * i, 7);
        b.w.U32(static_cast<uint32_t>(i));
        for (int f = 0; f < 4; ++f) {
            if (i == 0 && f == 0)
                b.w.ObjectString(1000000, std::string(64 << 10, 'x'));
            else
                b.w.Reference(1000000);
        }
        for (int f = 0; f < 4; ++f) b.w.U32(0);
    }
    b.w.MessageEnd();
    return b.bytes();
}

// Strings whose ids are spread far apart, so none fits the dense index.
std::vector<uint8_t> ScatteredIds(size_t bytes) {
    StreamBuilder b;
    b.w.Header(1);
    for (int64_t i = 0; b.bytes().size() + 8 < bytes; ++i)
        b.w.ObjectString(static_cast<int32_t>(0x10000000 + i * 7919 % 0x60000000), "");
    b.w.MessageEnd();
    return b.bytes();
}

// Classes of many one-letter members, each read once.
std::vector<uint8_t> ManyMemberNames(size_t bytes) {
    StreamBuilder b;
    b.w.Header(1);
    for (int32_t id = 1; b.bytes().size() + 3000 < bytes; ++id) {
        b.w.ClassWithMembersAndTypes(id, "C", std::vector<nrbf::MemberType>(900, {"m", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0}), 0);
        for (int m = 0; m < 900; ++m) b.w.Bool(false);
    }
    b.w.MessageEnd();
    return b.bytes();
}

// Records whose four texts are distinct and one or two letters long, so that
// nothing is shared: the most objects a byte of table stream can hold.
std::vector<uint8_t> DenseTable(int records) {
    Assets::Config::ShopDataConfig table;
    auto code = [](int i) {
        std::string s;
        do {
            s += static_cast<char>(33 + i % 90);
            i /= 90;
        } while (i);
        return s;
    };
    for (int i = 0; i < records; ++i) {
        auto r = std::make_shared<Assets::Config::ShopData>();
        r->ID = static_cast<uint32_t>(i + 1);
        r->Describe_CN = code(4 * i);
        r->Describe_EN = code(4 * i + 1);
        r->Icon = code(4 * i + 2);
        r->Model = code(4 * i + 3);
        table.AddData(r);
    }
    return TableStream::Write(table);
}

struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> stream;
    // Part of the error reading it as a shop table gives; empty: it reads.
    std::string error;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class TableMemoryTest : public ::testing::TestWithParam<Case> {};

TEST_P(TableMemoryTest, ReadingStaysWithinTheBound) {
    const Case& c = GetParam();
    const std::vector<uint8_t> bytes = c.stream();
    std::string error = "no error";
    size_t table = 0;
    const size_t grew = heap_counter::PeakGrowth([&] {
        try {
            table = TableStream::Read<Assets::Config::ShopDataConfig>(bytes)->m_Datas.size();
        } catch (const nrbf::Error& e) {
            error = e.what();
        }
    });
    if (c.error.empty()) {
        EXPECT_EQ(error, "no error");
        EXPECT_GT(table, 0u);
    } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_LE(grew + bytes.size(), Bound(bytes.size()))
        << bytes.size() << " bytes of stream, " << grew << " bytes of heap";
    // What the reader accounts for covers what it takes (the heap's own
    // bookkeeping and the few objects outside the budget aside).
    EXPECT_LE(grew, nrbf::Reader::DefaultLimit(bytes.size()) + (size_t(2) << 20));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, TableMemoryTest,
    ::testing::Values(
        // Once 380 MB before it was refused.
        Case{"NullRuns", [] { return config_test::NullRunStream(size_t(2) << 20); }, "bytes of memory"},
        // Once 1.3 GB: a valid stream, but not a table.
        Case{"BooleanArray", [] { return config_test::BooleanArrayStream(size_t(20) << 20); },
             "the root object is an array"},
        Case{"SharedLongText", SharedLongText, "bytes of memory"},
        Case{"ScatteredIds", [] { return ScatteredIds(size_t(4) << 20); }, "bytes of memory"},
        // Each member costs its name, types and value: over the limit.
        Case{"ManyMemberNames", [] { return ManyMemberNames(size_t(8) << 20); }, "bytes of memory"},
        Case{"ShopTable", [] { return TableStream::Write(config_test::LargeShopTable(100000)); }, ""},
        // The densest table there is: records of distinct one-letter texts.
        Case{"DenseTable", [] { return DenseTable(300000); }, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Dumping a 100,000-record table (once 202 MB for its 10 MB) holds one
// record's JSON at a time besides the table.
TEST(TableMemoryDumpTest, DumpingALargeTableStaysWithinTheBound) {
    const std::vector<uint8_t> bytes = TableStream::Write(config_test::LargeShopTable(100000));
    ASSERT_GT(bytes.size(), size_t(9) << 20);
    NullBuffer sink;
    std::ostream out(&sink);
    std::string table;
    const size_t grew = heap_counter::PeakGrowth([&] { tablegen::DumpTo(bytes, out, &table); });
    EXPECT_EQ(table, "ShopData");
    EXPECT_LE(grew + bytes.size(), Bound(bytes.size())) << grew;
}

// The reader refuses as soon as what it would hold passes its limit, before
// taking the memory: the heap never grows much past the limit.
TEST(TableMemoryDumpTest, TheReaderRefusesAtItsLimit) {
    const std::vector<uint8_t> bytes = TableStream::Write(config_test::LargeShopTable(20000));
    for (size_t limit : {size_t(64) << 10, size_t(1) << 20, bytes.size()}) {
        std::string error;
        const size_t grew = heap_counter::PeakGrowth([&] {
            try {
                nrbf::Reader(bytes, limit).Read();
            } catch (const nrbf::Error& e) {
                error = e.what();
            }
        });
        EXPECT_NE(error.find("decoding needs more than " + std::to_string(limit) + " bytes of memory"),
                  std::string::npos)
            << error;
        EXPECT_LE(grew, limit + (size_t(64) << 10)) << limit;
    }
    nrbf::Reader reader(bytes, 8 * bytes.size());
    const nrbf::Graph graph = reader.Read();
    EXPECT_LE(graph.budget().peak(), 8 * bytes.size());
    EXPECT_GT(graph.budget().used(), 0u);
}

}  // namespace
