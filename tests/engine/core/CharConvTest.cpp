// The floating-point from_chars fallback (used where the standard library has
// none) must agree with std::from_chars: same end, same error, same value.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/CharConv.h"

namespace {

template <class T>
void ExpectSameAsStd(const std::string& text) {
    SCOPED_TRACE("\"" + text + "\"");
    const T sentinel = static_cast<T>(12.5);
    T want = sentinel, got = sentinel;
    const char* first = text.data();
    const char* last = first + text.size();
    auto a = std::from_chars(first, last, want);
    auto b = engine::FromCharsFallback(first, last, got);
    EXPECT_EQ(a.ec, b.ec);
    EXPECT_EQ(a.ptr - first, b.ptr - first);
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got));
        EXPECT_EQ(std::signbit(want), std::signbit(got));
    } else {
        EXPECT_EQ(0, std::memcmp(&want, &got, sizeof(T))) << want << " vs " << got;
    }
}

const char* const kCases[] = {
    // plain numbers and their partial forms
    "0", "-0", "1", "-1", "42.5", ".5", "5.", "-.25", "3.14159265358979323846", "0.1", "1e3", "1E-3", "2.5e+10",
    "123456789012345678901234567890", "0000.000100",
    // what from_chars stops before
    "1e", "1e+", "1e-x", "1.5abc", "0x10", "12 ", "1,5", "7..2",
    // what it refuses outright (strtod would take the first two)
    "+1", " 1", "", "-", ".", "e5", "-e5", "in", "na", "x",
    // words
    "inf", "-inf", "INF", "infinity", "Infinity", "infinit", "infx", "nan", "-nan", "NaN", "nan(abc_1)", "nan(", "nan(a",
    // range
    "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308", "1e39", "1e-46", "1e-40", "3.4028235e38",
};

TEST(CharConvFallback, DoubleMatchesStdFromChars) {
    for (const char* c : kCases) ExpectSameAsStd<double>(c);
}

TEST(CharConvFallback, FloatMatchesStdFromChars) {
    for (const char* c : kCases) ExpectSameAsStd<float>(c);
}

TEST(CharConvFallback, FromCharsReadsIntegersAndFloats) {
    int i = 0;
    const std::string n = "-17";
    EXPECT_EQ(engine::FromChars(n.data(), n.data() + n.size(), i).ec, std::errc());
    EXPECT_EQ(i, -17);
    double d = 0;
    const std::string x = "0.75";
    EXPECT_EQ(engine::FromChars(x.data(), x.data() + x.size(), d).ec, std::errc());
    EXPECT_EQ(d, 0.75);
}

}  // namespace
