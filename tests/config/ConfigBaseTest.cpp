/*
 * Checks the rules config tables keep for their records, using small tables built in memory.
 * Records are found by their ID, and the ordered list is a separate view that is built on first
 * request and holds the same shared objects. The text fix-up is a step of its own that changes
 * those objects in place.
 */
#include "config/ConfigBase.h"

#include <gtest/gtest.h>

#include "config/ShopData.h"
#include "config/TestConfigData.h"

namespace {

using namespace Assets::Config;

std::shared_ptr<TestConfigData> Sample(uint32_t id, std::string name) {
    auto r = std::make_shared<TestConfigData>();
    r->ID = id;
    r->Name = std::move(name);
    return r;
}

TEST(ConfigBaseTest, FirstRecordWithAKeyWins) {
    TestConfigDataConfig t;
    t.AddData(Sample(5, "first"));
    t.AddData(Sample(5, "second"));
    // A null record is dropped quietly, so one record is left after three calls.
    t.AddData(nullptr);
    ASSERT_EQ(t.m_Datas.size(), 1u);
    EXPECT_EQ(t.GetData(5)->Name, "first");
    EXPECT_EQ(t.GetData(6), nullptr);
}

TEST(ConfigBaseTest, ListIsBuiltOnceInEntryOrderAndSharesTheRecords) {
    TestConfigDataConfig t;
    t.AddData(Sample(30, "c"));
    t.AddData(Sample(10, "a"));
    auto& list = t.GetDataList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ID, 30u);
    EXPECT_EQ(list[1]->ID, 10u);

    // Added after the list was built: the key lookup finds it, but the list keeps its two entries.
    t.AddData(Sample(20, "b"));
    EXPECT_NE(t.GetData(20), nullptr);
    EXPECT_EQ(&t.GetDataList(), &list);
    EXPECT_EQ(t.GetDataList().size(), 2u);

    list[1]->Name = "changed";
    EXPECT_EQ(t.GetData(10)->Name, "changed");
}

TEST(ConfigBaseTest, FixUpRunsOnEveryRecord) {
    TestConfigDataConfig t;
    auto a = Sample(1, "n");
    // The text holds a backslash and an n as two characters; the fix-up turns them, and the "/n"
    // spelling below, into one line break.
    a->Content = "x\\ny";
    auto b = Sample(2, "n");
    b->Content = "p/nq";
    t.AddData(a);
    t.AddData(b);
    t.DeserializeDataMember();
    EXPECT_EQ(a->Content, "x\ny");
    EXPECT_EQ(b->Content, "p\nq");
    EXPECT_EQ(a->Name, "n");
}

TEST(ConfigBaseTest, RecordKeyIsItsId) {
    ShopData s;
    s.ID = 1234;
    const ConfigDataBase& base = s;
    EXPECT_EQ(base.Key(), 1234u);
    EXPECT_EQ(ConfigDataBase().Key(), 0u);
}

}  // namespace
