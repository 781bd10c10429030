/*
 * Checks table reading and writing in both directions: sample tables are written to bytes and read
 * back, and streams stored as fixtures are read and compared with known records. Sample supplies
 * the contents for each table type and ExpectSameTable does the comparing, going through
 * SameRecord and the record's own field list. Other tests look at the bytes or the decoded graph
 * directly, where a round trip alone would hide a mistake made the same way by writer and reader.
 * Streams that neither the writer nor a fixture provides are put together by hand with
 * StreamBuilder.
 */
#include "config/TableStream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamBuilder.h"
#include "config/BoxData.h"
#include "config/ConstStringData.h"
#include "config/GachaPoolItem.h"
#include "config/ShopData.h"
#include "config/TestConfigData.h"

namespace {

using namespace Assets::Config;
using config_test::ReadFixture;


// The last four arguments are all uint32_t, so swapping two of them still compiles; their order is
// BuyType, Price, Type, Had.
std::shared_ptr<ShopData> Shop(uint32_t id, std::string cn, std::string en, std::string icon, std::string model,
                               uint32_t buy, uint32_t price, uint32_t type, uint32_t had) {
    auto r = std::make_shared<ShopData>();
    r->ID = id;
    r->Describe_CN = std::move(cn);
    r->Describe_EN = std::move(en);
    r->Icon = std::move(icon);
    r->Model = std::move(model);
    r->BuyType = buy;
    r->Price = price;
    r->Type = type;
    r->Had = had;
    return r;
}

// Field-for-field equality through the records' own field lists.
template <class R>
::testing::AssertionResult SameRecord(const R& a, const R& b) {
    // The kind of a field tells which of its member pointers may be followed. A kind without a
    // case here would leave same at true, so a new FieldKind needs its own case.
    for (const auto& f : R::Fields()) {
        bool same = true;
        switch (f.kind) {
        case FieldKind::UInt32: same = a.*f.u32 == b.*f.u32; break;
        case FieldKind::Int32: same = a.*f.i32 == b.*f.i32; break;
        case FieldKind::Bool: same = a.*f.b == b.*f.b; break;
        case FieldKind::String: same = a.*f.str == b.*f.str; break;
        }
        // The first difference ends the comparison, and the ID in the message is that of the first
        // argument.
        if (!same) return ::testing::AssertionFailure() << "record " << a.ID << ": field " << f.name << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Must return void, as ASSERT_EQ leaves the function with a plain return. That early exit also
// keeps the loop from indexing past the end of a shorter list.
template <class Table>
void ExpectSameTable(Table& expected, Table& actual) {
    auto& a = expected.GetDataList();
    auto& b = actual.GetDataList();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(SameRecord(*a[i], *b[i]));
    // The keys are compared in the order each map iterates them. This catches equal records filed
    // under different keys, which the list comparison above can't see.
    std::vector<uint32_t> ka, kb;
    for (const auto& e : expected.m_Datas) ka.push_back(e.first);
    for (const auto& e : actual.m_Datas) kb.push_back(e.first);
    EXPECT_EQ(ka, kb);
}

// Sample contents per table: keys out of order, edge values, Chinese and emoji.
template <class Table>
Table Sample();

// Key 2001 goes in before 1001 and 1002, so a reader or writer that sorted the list would fail.
// The price 4294967295 is the largest uint32_t and would turn into -1 if it passed through a
// signed field; record 1002 has four empty texts.
template <>
ShopDataConfig Sample() {
    ShopDataConfig t;
    t.AddData(Shop(2001, "针😀", "Pin", "pin_2001", "pin_2001", 5, 0, 2, 1));
    t.AddData(Shop(1001, "小熊", "Bear", "char_1001", "char_1001", 1, 4294967295u, 1, 0));
    t.AddData(Shop(1002, "", "", "", "", 2, 300, 1, 0));
    return t;
}
template <>
BoxDataConfig Sample() {
    BoxDataConfig t;
    // The rows are int64_t so that unsigned IDs and the full int32_t range fit one array type;
    // each value is cast back to its field's type below.
    for (auto [id, num, rate, type] : std::vector<std::array<int64_t, 4>>{
             {3, 50, 60, 1}, {1, -5, INT32_MIN, 2}, {2, INT32_MAX, 0, 3}}) {
        auto r = std::make_shared<BoxData>();
        r->ID = uint32_t(id);
        r->Num = int32_t(num);
        r->Rate = int32_t(rate);
        r->Type = int32_t(type);
        t.AddData(r);
    }
    return t;
}
template <>
GachaPoolItemConfig Sample() {
    GachaPoolItemConfig t;
    // Record 9 and record 1 take opposite values in both flags, so mixing up isCoin and isGet
    // shows. Record 9 also has the negative number, record 1 the zero model and the empty image
    // name.
    for (uint32_t id : {9u, 1u}) {
        auto r = std::make_shared<GachaPoolItem>();
        r->ID = id;
        r->isCoin = id == 1;
        r->modelId = id == 1 ? 0 : 1003;
        r->modelImg = id == 1 ? "" : "char_1003";
        r->num = id == 1 ? 100 : -1;
        r->isGet = id != 1;
        t.AddData(r);
    }
    return t;
}
template <>
ConstStringDataConfig Sample() {
    ConstStringDataConfig t;
    auto r = std::make_shared<ConstStringData>();
    r->ID = 14;
    // The text ends in a backslash and the letter n, two characters and not a line break; the
    // stream has to carry them unchanged.
    r->CN = "金币不足\\n";
    r->EN = "Not enough coins";
    r->SetDes("toast");
    t.AddData(r);
    return t;
}
template <>
TestConfigDataConfig Sample() {
    TestConfigDataConfig t;
    auto r = std::make_shared<TestConfigData>();
    r->ID = 7;
    r->Name = "sample";
    // Each prefix byte holds seven bits, the low ones first: 300 is 2 * 128 + 44, which gives 0xAC
    // 0x02. A text of up to 127 bytes would need only one.
    r->Content = std::string(300, 'x');  // a length prefix of two bytes
    t.AddData(r);
    return t;
}

// The tests below run once for each type in Tables. Sample is only declared in its general form,
// so a type added to the list needs its own specialisation or the program won't link.
template <class Table>
class TableRoundTripTest : public ::testing::Test {};
using Tables = ::testing::Types<ShopDataConfig, BoxDataConfig, GachaPoolItemConfig, ConstStringDataConfig,
                                TestConfigDataConfig>;
TYPED_TEST_SUITE(TableRoundTripTest, Tables);

// The written bytes are a temporary that is gone after the Read line, so the comparison runs on
// records that have outlived their stream.
TYPED_TEST(TableRoundTripTest, ReadsBackWhatItWrites) {
    TypeParam table = Sample<TypeParam>();
    auto back = TableStream::Read<TypeParam>(TableStream::Write(table));
    ExpectSameTable(table, *back);
}

TYPED_TEST(TableRoundTripTest, EmptyTableHasNoPairs) {
    TypeParam empty;
    const std::vector<uint8_t> bytes = TableStream::Write(empty);
    nrbf::Graph g = nrbf::Reader(bytes).Read();
    const nrbf::Node* map = g.Target(g.Members(g.Root())[0], g.Root(), "m_Datas");
    const nrbf::ClassInfo& info = g.ClassOf(*map);
    EXPECT_EQ(std::vector<std::string>(info.memberNames.begin(), info.memberNames.end()),
              (std::vector<std::string>{"Version", "Comparer", "HashSize"}));
    EXPECT_EQ(g.Members(*map)[2].AsInt32(), 0);
    EXPECT_TRUE(TableStream::Read<TypeParam>(bytes)->m_Datas.empty());
}

// Where the .NET formatter has no choice left (no strings to share), our
// bytes are its bytes.
TEST(TableStreamTest, WritesWhatTheDotNetFormatterWrites) {
    EXPECT_EQ(TableStream::Write(ShopDataConfig()), ReadFixture("ShopData_empty.bytes"));
    auto box = TableStream::Read<BoxDataConfig>(ReadFixture("BoxData.bytes"));
    EXPECT_EQ(TableStream::Write(*box), ReadFixture("BoxData.bytes"));
}

// Across the two records the Chinese text is used three times and "same" four times, yet each may
// occur only once in the raw bytes, as later uses are references to the first. Reading back then
// shows that the references lead to the right texts.
TEST(TableStreamTest, EqualStringsAreWrittenOnce) {
    ShopDataConfig t;
    t.AddData(Shop(1, "同名", "同名", "same", "same", 1, 1, 1, 0));
    t.AddData(Shop(2, "同名", "other", "same", "same", 1, 1, 1, 0));
    const std::vector<uint8_t> bytes = TableStream::Write(t);
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto count = [&](std::string_view text) {
        int n = 0;
        for (size_t at = all.find(text); at != std::string_view::npos; at = all.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("同名"), 1);
    EXPECT_EQ(count("same"), 1);
    ExpectSameTable(t, *TableStream::Read<ShopDataConfig>(bytes));
}

// Bucket counts as Mono's dictionary reports them after that many additions.
TEST(TableStreamTest, HashSizeFollowsTheDotNetBuckets) {
    // A full dictionary grows to a prime at least twice its size: 3, 7, 17, 37, 89, 197 and so on.
    // So 3 records still fit 3 buckets, the 4th moves to 7, the 8th to 17, and 100 records end at
    // 197.
    struct Case {
        size_t count;
        int32_t size;
    };
    for (Case c : {Case{0, 0}, Case{1, 3}, Case{3, 3}, Case{4, 7}, Case{8, 17}, Case{100, 197}, Case{10000, 17519}})
        EXPECT_EQ(TableStream::HashSize(c.count), c.size) << c.count;
}

// The shop table as .NET writes it, whichever way the base class declares its
// map and whatever the classes' assembly is called.
class ShopFixtureTest : public ::testing::TestWithParam<const char*> {};

// The same expected table serves all the fixtures. The null Icon is expected as an empty string,
// so after reading, null and empty can't be told apart.
TEST_P(ShopFixtureTest, ReadsEveryField) {
    auto t = TableStream::Read<ShopDataConfig>(ReadFixture(GetParam()));
    auto& list = t->GetDataList();
    ASSERT_EQ(list.size(), 3u);
    ShopDataConfig expected;
    expected.AddData(Shop(2001, "共享", "共享", "", "pin_2001", 5, 0, 2, 1));  // one shared string; a null Icon
    expected.AddData(Shop(1001, "小熊😀", "Bear", "char_1001", "char_1001", 1, 4294967295u, 1, 0));
    expected.AddData(Shop(1002, "", "Fox", "char_1002", "char_1002", 2, 300, 1, 0));
    ExpectSameTable(expected, *t);
}

// No name generator is given, so the cases are numbered from 0 in this order; the dots in the file
// names would not be allowed in test names.
INSTANTIATE_TEST_SUITE_P(MemberForms, ShopFixtureTest,
                         ::testing::Values("ShopData_public.bytes", "ShopData_private.bytes",
                                           "ShopData_protected.bytes", "ShopData_renamed.bytes"));

TEST(TableStreamTest, ReadsTheOtherDotNetFixtures) {
    EXPECT_TRUE(TableStream::Read<ShopDataConfig>(ReadFixture("ShopData_empty.bytes"))->m_Datas.empty());

    // Plain auto copies the list, which matters because the table it comes from is a temporary
    // that ends with this statement; auto& would dangle.
    auto box = TableStream::Read<BoxDataConfig>(ReadFixture("BoxData.bytes"))->GetDataList();
    ASSERT_EQ(box.size(), 3u);
    EXPECT_EQ(box[1]->Num, -5);
    EXPECT_EQ(box[1]->Rate, INT32_MIN);
    EXPECT_EQ(box[2]->Num, INT32_MAX);
    EXPECT_EQ(box[2]->Type, 3);

    auto gacha = TableStream::Read<GachaPoolItemConfig>(ReadFixture("GachaPoolItem.bytes"))->GetDataList();
    ASSERT_EQ(gacha.size(), 2u);
    EXPECT_TRUE(gacha[0]->isCoin);
    EXPECT_FALSE(gacha[0]->isGet);
    EXPECT_EQ(gacha[0]->num, 100);
    EXPECT_FALSE(gacha[1]->isCoin);
    EXPECT_TRUE(gacha[1]->isGet);
    EXPECT_EQ(gacha[1]->modelId, 1003u);
    EXPECT_EQ(gacha[1]->modelImg, "char_1003");

    // Raw, before the text fix-up; the private note is read too.
    auto texts = TableStream::Read<ConstStringDataConfig>(ReadFixture("ConstStringData.bytes"));
    ASSERT_NE(texts->GetData(1), nullptr);
    EXPECT_EQ(texts->GetData(1)->CN, "第\\n关");
    EXPECT_EQ(texts->GetData(1)->EN, "Level/n");
    EXPECT_EQ(texts->GetData(1)->Des(), "level title");
    EXPECT_EQ(texts->GetData(14)->CN, "金币不足");
    EXPECT_EQ(texts->GetData(14)->Des(), "");

    auto sample = TableStream::Read<TestConfigDataConfig>(ReadFixture("TestConfigData.bytes"));
    ASSERT_NE(sample->GetData(7), nullptr);
    EXPECT_EQ(sample->GetData(7)->Name, "sample");
    EXPECT_EQ(sample->GetData(7)->Content, "a\\nb");
}

// Both pairs, with keys 1 and 2, point to object 7, which is written only once and after them, so
// the reader has to resolve references to an object it hasn't met yet. Comparing pointers rather
// than fields is the point: two equal copies would fail.
TEST(TableStreamTest, ARecordSharedByTwoKeysStaysOneObject) {
    config_test::StreamBuilder b;
    b.Begin();
    b.Root();
    b.w.Reference(3);
    b.Map(3, 3, true);
    b.w.Reference(5);
    b.PairsArray(5, 2);
    b.Pair(-6, -6, 1);
    b.w.Reference(7);
    b.Pair(-8, -6, 2);
    b.w.Reference(7);
    b.ShopHeader(7);
    b.ShopValues(1, 8);
    b.w.MessageEnd();
    auto t = TableStream::Read<ShopDataConfig>(b.bytes());
    EXPECT_EQ(t->GetData(1), t->GetData(2));
}

}  // namespace
