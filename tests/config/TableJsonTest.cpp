/*
 * Checks the tool that turns JSON records into packed tables and back, then the packed tables in
 * the asset directory. The conversion tests pass JSON through tablegen::Pack and Dump and compare
 * the records, field order, nulls and error texts, with some results also read through TableStream
 * as the game does. The last two tests work on files: one repacks the JSON sources and compares
 * bytes, the other reads the packed tables and checks the contents that the screens depend on.
 */
#include "../../tools/tablegen/TableJson.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "StreamBuilder.h"
#include "config/GachaPoolItem.h"
#include "config/TestConfigData.h"
#include "config/BoxData.h"
#include "config/ConstStringData.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace {

using namespace Assets::Config;
using nlohmann::json;
namespace fs = std::filesystem;

// The JSON sources are looked up beside the asset directory, under its parent. This relies on
// CUPDROP_ASSET_DIR having no trailing slash, since parent_path() would then strip just the slash.
const fs::path kSource = fs::path(CUPDROP_ASSET_DIR).parent_path();

// Field order does not matter to these comparisons.
json Unordered(const nlohmann::ordered_json& j) { return json::parse(j.dump()); }

// A missing file does not give an empty table: parsing the unopened stream throws, and the test
// fails.
json ContentTable(const std::string& name) {
    std::ifstream in(kSource / "content/tables" / (name + ".json"));
    return json::parse(in);
}

// Covers a character outside the basic plane, the largest UInt32 (4294967295) and a record with
// most fields left out. The IDs run 7 then 3, so the comparison also shows that records keep their
// order and are not sorted by ID.
TEST(TableJsonTest, PackThenDumpGivesTheRecordsBack) {
    json records = json::parse(R"([
        {"ID": 7, "Describe_CN": "小熊😀", "Describe_EN": "Bear", "Icon": "char_7", "Model": "char_7",
         "BuyType": 5, "Price": 4294967295, "Type": 1, "Had": 1},
        {"ID": 3, "Describe_EN": "Defaults"}
    ])");
    std::string table;
    json back = Unordered(tablegen::Dump(tablegen::Pack("ShopData", records), &table));
    EXPECT_EQ(table, "ShopData");
    // Omitted fields come back filled in, with "" for texts and 0 for numbers, so the expected
    // second record has to spell them out.
    records[1] = {{"ID", 3},  {"Describe_CN", ""}, {"Describe_EN", "Defaults"}, {"Icon", ""}, {"Model", ""},
                  {"BuyType", 0}, {"Price", 0},     {"Type", 0},                {"Had", 0}};
    EXPECT_EQ(back, records);

    // Pack also accepts the name with the Config suffix. The rate is the smallest Int32, so signed
    // fields are tested at their limit.
    json box = json::parse(R"([{"ID": 1, "Num": -5, "Rate": -2147483648, "Type": 3}])");
    EXPECT_EQ(Unordered(tablegen::Dump(tablegen::Pack("BoxDataConfig", box))), box);
}

// Takes the names from the record type's own Fields(), so the expected order follows the
// declaration without a second list to maintain here.
template <class R>
std::vector<std::string> DeclaredNames() {
    std::vector<std::string> names;
    for (const auto& field : R::Fields()) names.push_back(field.name);
    return names;
}

// The dump lists each record's fields as the record declares them (and as
// docs/tables.md shows), not sorted by name.
TEST(TableJsonTest, DumpPrintsFieldsInDeclaredOrder) {
    struct Case {
        const char* table;
        std::vector<std::string> fields;
    };
    for (const Case& c : {Case{"ShopData", DeclaredNames<ShopData>()}, Case{"BoxData", DeclaredNames<BoxData>()},
                          Case{"GachaPoolItem", DeclaredNames<GachaPoolItem>()},
                          Case{"ConstStringData", DeclaredNames<ConstStringData>()},
                          Case{"TestConfigData", DeclaredNames<TestConfigData>()}}) {
        const auto bytes = tablegen::Pack(c.table, json::parse(R"([{"ID": 4}, {"ID": 5}])"));
        // Has to stay an ordered_json: the plain json type sorts its keys, which would hide the
        // order under test.
        const nlohmann::ordered_json dumped = tablegen::Dump(bytes);
        ASSERT_EQ(dumped.size(), 2u) << c.table;
        for (const auto& record : dumped) {
            std::vector<std::string> keys;
            for (const auto& item : record.items()) keys.push_back(item.key());
            EXPECT_EQ(keys, c.fields) << c.table;
        }
        // The text the tool prints, indented as before.
        std::ostringstream text;
        tablegen::DumpTo(bytes, text);
        // rfind with position 0 matches only at the start, so this is a prefix test. It pins the
        // two-space indent and that the second declared field follows ID, and needs records with
        // at least two fields.
        EXPECT_EQ(text.str().rfind("[\n  {\n    \"ID\": 4,\n    \"" + c.fields[1] + "\": ", 0), 0u) << text.str();
        EXPECT_EQ(nlohmann::ordered_json::parse(text.str()), dumped);
    }
    // A table without records is valid and must come back as an empty array, not as null or an
    // error.
    EXPECT_EQ(tablegen::Dump(tablegen::Pack("ShopData", json::array())).dump(), "[]");
}

// A C# null string is neither lost nor turned into "": it dumps as null,
// packs back as a null reference, and the game reads it as the empty text.
TEST(TableJsonTest, NullTextsStayNullBothWays) {
    // A stream as the .NET formatter writes a record whose Icon is null.
    config_test::StreamBuilder b;
    // The builder writes Icon as a null record and makes Describe_EN a reference to the
    // Describe_CN string, so the stream also has a shared text.
    b.OneRecordTable(7);
    const nlohmann::ordered_json dumped = tablegen::Dump(b.bytes());
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_TRUE(dumped[0]["Icon"].is_null()) << dumped.dump();
    EXPECT_EQ(dumped[0]["Describe_CN"], "名字");

    // Unordered sorts the keys before packing, so an equal second dump also shows that Pack finds
    // fields by name and not by position.
    const auto repacked = tablegen::Pack("ShopData", Unordered(dumped));
    EXPECT_EQ(tablegen::Dump(repacked), dumped);
    auto table = TableStream::Read<ShopDataConfig>(repacked);
    const auto& record = *table->GetData(7);
    EXPECT_EQ(record.Icon, "");
    // The argument is the field's position in the record: ID 0, Describe_CN 1, Describe_EN 2, Icon
    // 3, Model 4. Icon reads as "" above, so this flag is what still tells a null from an empty
    // text.
    EXPECT_TRUE(record.IsNullText(3));
    EXPECT_FALSE(record.IsNullText(4)) << "Model is a text";

    // From the JSON side: null and "" are different texts, in every kind of table.
    struct Case {
        const char* table;
        const char* json;
        const char* field;
    };
    for (const Case& c : {Case{"ShopData", R"([{"ID": 1, "Describe_EN": null, "Model": ""}])", "Describe_EN"},
                          Case{"ConstStringData", R"([{"ID": 1, "CN": null, "EN": ""}])", "CN"},
                          Case{"GachaPoolItem", R"([{"ID": 1, "modelImg": null}])", "modelImg"},
                          Case{"TestConfigData", R"([{"ID": 1, "Content": null, "Name": ""}])", "Content"}}) {
        const nlohmann::ordered_json back = tablegen::Dump(tablegen::Pack(c.table, json::parse(c.json)));
        ASSERT_EQ(back.size(), 1u) << c.table;
        // The named field must be null and each other text "", whether the JSON gave it as "" or
        // left it out. Numbers and flags are skipped, since they cannot be null texts.
        for (const auto& item : back[0].items()) {
            if (item.key() == c.field) {
                EXPECT_TRUE(item.value().is_null()) << c.table << " " << item.key();
            } else if (item.value().is_string()) {
                EXPECT_EQ(item.value(), "") << c.table << " " << item.key();
            }
        }
    }
}

TEST(TableJsonTest, AuthoringMistakesNameTheRecord) {
    struct Case {
        const char* table;
        const char* json;
        const char* message;
    };
    // Records are counted from 0, so "record 1" is the second one. The numeric cases sit just
    // outside the limits: -1 and 4294967296 for UInt32, 2147483648 for Int32.
    for (Case c : {
             Case{"ShopData", R"({"ID": 1})", "a table is a JSON array of records"},
             Case{"ShopData", R"([{"ID": 1}, {"ID": 1}])", "record 1: ID 1 is already used by an earlier record"},
             Case{"ShopData", R"([{"ID": 1, "Prize": 5}])", "record 0: unknown field \"Prize\""},
             Case{"ShopData", R"([{"ID": -1}])", "record 0: ID: needs a whole number from 0 to 4294967295"},
             Case{"ShopData", R"([{"ID": 4294967296}])", "record 0: ID: needs a whole number from 0 to 4294967295"},
             Case{"ShopData", R"([{"ID": 1, "Price": 2.5}])", "record 0: Price: needs a whole number from 0 to 4294967295"},
             Case{"ShopData", R"([{"ID": 1, "Describe_CN": 5}])", "record 0: Describe_CN: needs a text"},
             Case{"ShopData", R"([{"ID": 1, "Icon": "../../secret"}])",
                  "record 0: Icon: \"../../secret\" is not a plain asset name"},
             Case{"ShopData", R"([{"ID": 1, "Model": "/abs"}])", "record 0: Model: \"/abs\" is not a plain asset name"},
             Case{"GachaPoolItem", R"([{"ID": 1, "modelImg": "a/b"}])",
                  "record 0: modelImg: \"a/b\" is not a plain asset name"},
             Case{"GachaPoolItem", R"([{"ID": 1, "isGet": 1}])", "record 0: isGet: needs true or false"},
             Case{"BoxData", R"([{"ID": 1, "Num": 2147483648}])",
                  "record 0: Num: needs a whole number from -2147483648 to 2147483647"},
             Case{"BoxData", R"([7])", "record 0: not an object"},
             Case{"Nothing", R"([])", "unknown table \"Nothing\""},
         }) {
        try {
            tablegen::Pack(c.table, json::parse(c.json));
            // Reached only if Pack accepted the bad input. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << c.json << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}

// The committed packed tables are what the build would make of the JSON now.
TEST(TableJsonTest, CommittedTablesMatchTheirSources) {
    for (const char* name : {"ShopData", "BoxData", "ConstStringData"}) {
        const auto packed = config_test::FileBytes(fs::path(CUPDROP_ASSET_DIR) / "Config" / (std::string(name) + ".bytes"));
        // Compares bytes, not records, so packing must give the same output for the same JSON each
        // time. Any edit to a source table, or to the way Pack writes, needs the packed files
        // rebuilt along with it.
        EXPECT_EQ(packed, tablegen::Pack(name, ContentTable(name))) << name << ": run the build to repack";
    }
}

// What the screens rely on in the packaged data.
TEST(TableJsonTest, PackagedTablesHoldWhatTheGameNeeds) {
    const auto packed = [](const char* name) {
        return config_test::FileBytes(fs::path(CUPDROP_ASSET_DIR) / "Config" / (std::string(name) + ".bytes"));
    };
    auto shop = TableStream::Read<ShopDataConfig>(packed("ShopData"));
    // Counts records whose Had is 0, so the minimums below are about what a player can still
    // obtain by each BuyType.
    std::map<std::pair<uint32_t, uint32_t>, int> unowned;  // (Type, BuyType) → count
    int characters = 0, pins = 0;
    for (const auto& r : shop->GetDataList()) {
        // The ID ranges go with the type: Type 1 starts at 1001 and Type 2 at 2001. The lower
        // bounds do not stop a Type 1 ID from passing 2000.
        if (r->Type == 1) {
            EXPECT_GE(r->ID, 1001u);
            ++characters;
        }
        if (r->Type == 2) {
            EXPECT_GE(r->ID, 2001u);
            ++pins;
        }
        EXPECT_TRUE(r->BuyType == 1 || r->BuyType == 2 || r->BuyType == 5) << r->ID;
        if (!r->Had) ++unowned[{r->Type, r->BuyType}];
        // A price of 0 is accepted for a record that is already owned or has another BuyType.
        if (r->BuyType == 1 && !r->Had) {
            EXPECT_GT(r->Price, 0u) << r->ID;
        }
    }
    EXPECT_GE(characters, 12);
    EXPECT_GE(pins, 12);
    // These stop the test on a missing record, because the Had checks below dereference the
    // result.
    ASSERT_NE(shop->GetData(1001), nullptr);
    ASSERT_NE(shop->GetData(2001), nullptr);
    EXPECT_EQ(shop->GetData(1001)->Had, 1u);
    EXPECT_EQ(shop->GetData(2001)->Had, 1u);
    // The inner parentheses are needed: the preprocessor does not group by braces, so the comma in
    // {1, 1} would otherwise split the macro's arguments.
    EXPECT_GE((unowned[{1, 1}]), 2);
    EXPECT_GE((unowned[{1, 5}]), 3);
    EXPECT_GE((unowned[{2, 5}]), 3);

    auto box = TableStream::Read<BoxDataConfig>(packed("BoxData"))->GetDataList();
    ASSERT_GE(box.size(), 3u);
    int rates = 0, bigPrizes = 0, levelPrizes = 0;
    // Position matters here, not just presence: the first three records in table order must be
    // Type 1. The size check above keeps the indexing in range.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(box[i]->Type, 1);
    for (const auto& r : box) {
        // Adds up Rate for Type 1 alone. The other two counters grow by a comparison result, which
        // is 0 or 1.
        if (r->Type == 1) rates += r->Rate;
        bigPrizes += r->Type == 2;
        levelPrizes += r->Type == 3;
    }
    EXPECT_GT(rates, 150);
    EXPECT_GE(bigPrizes, 1);
    EXPECT_GE(levelPrizes, 3);

    auto texts = TableStream::Read<ConstStringDataConfig>(packed("ConstStringData"));
    // These IDs must exist with text in both languages. Since a null text reads as "", the empty()
    // checks reject nulls too.
    for (uint32_t id : {1u, 6u, 13u, 14u, 15u}) {
        ASSERT_NE(texts->GetData(id), nullptr) << id;
        EXPECT_FALSE(texts->GetData(id)->CN.empty()) << id;
        EXPECT_FALSE(texts->GetData(id)->EN.empty()) << id;
    }
}

}  // namespace
