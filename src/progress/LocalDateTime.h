// LocalDateTime: a date and time on the device's local clock, to the second,
// with the text form the coin-video ladder stores ("YYYY-MM-DDTHH:MM:SS").
// Text written by ToText() always parses back to the same value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    // 1 for January 1st, up to 366.
    int DayOfYear() const;
    std::string ToText() const;
    // None unless the text is exactly the ToText() form of a real date.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    // The device's local clock.
    static LocalDateTime Now();

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    bool operator==(const LocalDateTime&) const = default;
};
