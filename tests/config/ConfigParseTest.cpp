/*
 * Pins the exact results of the config text parsers and name helpers, mostly through
 * input/expected pairs, with the edge cases spelled out. The tests share no state and can run in
 * any order.
 */
#include "config/ConfigParse.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "config/ConfigConst.h"

namespace {

TEST(ConfigParseTest, ReplaceNewLineSymbol) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Either slash followed by n becomes a newline, and only the slash next to the n is consumed:
    // two backslashes and n leave one backslash before the newline.
    for (Case c : {Case{"a\\nb/nc", "a\nb\nc"}, Case{"none", "none"}, Case{"\\\\n", "\\\n"}, Case{"//n", "/\n"},
                   Case{"\\/n", "\\\n"}, Case{"", ""}})
        EXPECT_EQ(ConfigParse::ReplaceNewLineSymbol(c.in), c.out) << c.in;
}

TEST(ConfigParseTest, StringIsNullAndDelQuotationMarks) {
    EXPECT_TRUE(ConfigParse::StringIsNull(""));
    EXPECT_TRUE(ConfigParse::StringIsNull("0"));
    EXPECT_FALSE(ConfigParse::StringIsNull("00"));
    EXPECT_FALSE(ConfigParse::StringIsNull(" "));

    EXPECT_EQ(ConfigParse::DelQuotationMarks("\"abc\""), "abc");
    EXPECT_EQ(ConfigParse::DelQuotationMarks("a\"bc\""), "a\"bc\"");
    // A leading quote costs the last character too, even when that is not a quote.
    EXPECT_EQ(ConfigParse::DelQuotationMarks("\"ab"), "a");
    EXPECT_EQ(ConfigParse::DelQuotationMarks("\""), "");
}

TEST(ConfigParseTest, Lists) {
    using V = std::vector<int32_t>;
    struct Case {
        const char* in;
        V out;
    };
    // Integer lists drop empty items, so "1,,2" gives {1, 2}, and a lone "0" means an empty list.
    for (const Case& c : {Case{"0", {}}, Case{"", {}}, Case{"1,2,", {1, 2}}, Case{"1,,2", {1, 2}},
                          Case{" 3 , -4", {3, -4}}, Case{"7", {7}}})
        EXPECT_EQ(ConfigParse::ToIntList(c.in), c.out) << c.in;

    // 4000000000 exceeds the int32_t maximum of 2147483647, so this needs real unsigned parsing.
    EXPECT_EQ(ConfigParse::ToUintList("4000000000|5", '|'), (std::vector<uint32_t>{4000000000u, 5}));
    // Unlike integer lists, string lists keep an inner empty item; only the trailing one goes.
    EXPECT_EQ(ConfigParse::ToStringList("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FALSE(ConfigParse::ToStringList("0").has_value());

    EXPECT_THROW(ConfigParse::ToIntList("1,x"), std::invalid_argument);
    // A numeric prefix is not enough: the whole item must parse.
    EXPECT_THROW(ConfigParse::ToIntList("12abc"), std::invalid_argument);
    EXPECT_THROW(ConfigParse::ToUintList("-1"), std::invalid_argument);
    EXPECT_THROW(ConfigParse::ToIntList("99999999999"), std::out_of_range);
}

TEST(ConfigParseTest, ConstNames) {
    EXPECT_EQ(ConfigConst::ShortName("Assets.Config.BoxData"), "BoxData");
    EXPECT_EQ(ConfigConst::ShortName("BoxData"), "BoxData");
    EXPECT_EQ(ConfigConst::Format(ConfigConst::ConfigLoadPath, "BoxData"), "Config/BoxData");
}

}  // namespace
