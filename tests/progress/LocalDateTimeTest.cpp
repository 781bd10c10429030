/*
 * Checks the text form of a local date-time in both directions, the input its parser refuses, and
 * its day-of-year number.
 */
#include "progress/LocalDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalDateTimeTest, TextParsesBackToTheSameValue) {
    for (LocalDateTime t : {LocalDateTime{2026, 12, 22, 21, 5, 9}, LocalDateTime{2024, 2, 29, 0, 0, 0},
                            LocalDateTime{1999, 12, 31, 23, 59, 59}, LocalDateTime::Now()}) {
        auto back = LocalDateTime::Parse(t.ToText());
        ASSERT_TRUE(back.has_value()) << t.ToText();
        EXPECT_EQ(*back, t);
    }
    EXPECT_EQ((LocalDateTime{2026, 3, 4, 5, 6, 7}.ToText()), "2026-03-04T05:06:07");
}

// 1 March shows whether 29 February was counted: day 60 in a common year, 61 in a leap year. 1900
// divides by 100 but not by 400, so it is common; 2000 is leap.
TEST(LocalDateTimeTest, DayOfYearCountsLeapDays) {
    struct Case {
        LocalDateTime t;
        int day;
    } cases[] = {
        {{2026, 1, 1}, 1}, {{2026, 3, 1}, 60}, {{2024, 3, 1}, 61}, {{2026, 12, 31}, 365}, {{2024, 12, 31}, 366},
        {{1900, 3, 1}, 60}, {{2000, 3, 1}, 61},
    };
    for (const Case& c : cases) EXPECT_EQ(c.t.DayOfYear(), c.day) << c.t.ToText();
}

// Besides impossible dates, a space for the T, a sign or a trailing Z is refused.
TEST(LocalDateTimeTest, TextThatIsNotADateIsRefused) {
    for (const char* text : {"", "2026-12-22", "2026-12-22 21:05:09", "2026-13-01T00:00:00", "2025-02-29T00:00:00",
                             "2026-12-22T24:00:00", "2026-12-22T21:60:00", "2026-12-22T21:05:9x", "+026-12-22T21:05:09",
                             "2026-12-22T21:05:09Z"})
        EXPECT_FALSE(LocalDateTime::Parse(text).has_value()) << text;
}

}  // namespace
