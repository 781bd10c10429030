/*
 * Converts between a local date and time and a fixed 19-character text, and supplies the calendar
 * arithmetic. Parse() checks the separators, then the digits, then the ranges, using DaysInMonth()
 * for the day.
 */
#include "progress/LocalDateTime.h"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

// 2024 and 2000 are leap years, 1900 is not.
bool LocalDateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int LocalDateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Any other month would index outside the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int LocalDateTime::DayOfYear() const {
    // 1 March 2024 gives 1 + 31 + 29 = 61.
    int days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days;
}

std::string LocalDateTime::ToText() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

namespace {

// Reads exactly `width` digits at `pos`.
bool ReadDateDigits(std::string_view text, size_t pos, size_t width, int& out) {
    if (pos + width > text.size()) return false;
    // std::from_chars accepts a minus sign, so "-5" has to be rejected here.
    for (size_t i = pos; i < pos + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    auto [end, ec] = std::from_chars(text.data() + pos, text.data() + pos + width, out);
    return ec == std::errc{} && end == text.data() + pos + width;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    // 0123456789012345678
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    if (!ReadDateDigits(text, 0, 4, t.year) || !ReadDateDigits(text, 5, 2, t.month) || !ReadDateDigits(text, 8, 2, t.day) ||
        !ReadDateDigits(text, 11, 2, t.hour) || !ReadDateDigits(text, 14, 2, t.minute) || !ReadDateDigits(text, 17, 2, t.second))
        return std::nullopt;
    // 2023-02-29 fails because that February has 28 days. Digits alone cannot be negative, so the
    // time needs upper limits only.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

LocalDateTime LocalDateTime::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalDateTime t;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second would not parse back.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return t;
}
