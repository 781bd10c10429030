// std::from_chars, also where the standard library lacks its floating-point
// overloads (libc++ before 17, which the browser toolchain ships). Header-only,
// as tools that build without the engine parse numbers too.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define CUPDROP_FLOAT_FROM_CHARS_FALLBACK 1
#endif

namespace engine {

namespace charconv_detail {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// End of `word` (lower case) matched case-insensitively at p, or nullptr.
inline const char* Word(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || Lower(*p) != *word) return nullptr;
    return p;
}

// End of the longest prefix that from_chars's general format accepts, or nullptr.
inline const char* ScanGeneral(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (const char* q = Word(p, last, "inf")) {
        const char* r = Word(p, last, "infinity");
        return r ? r : q;
    }
    if (const char* q = Word(p, last, "nan")) {
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (Digit(*r) || (Lower(*r) >= 'a' && Lower(*r) <= 'z') || *r == '_')) ++r;
            if (r != last && *r == ')') return r + 1;
        }
        return q;
    }
    bool digits = false;
    while (p != last && Digit(*p)) ++p, digits = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && Digit(*p)) ++p, digits = true;
    }
    if (!digits) return nullptr;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* r = p + 1;
        if (r != last && (*r == '+' || *r == '-')) ++r;
        if (r != last && Digit(*r)) {
            while (r != last && Digit(*r)) ++r;
            p = r;
        }
    }
    return p;
}

}  // namespace charconv_detail

// from_chars in its general floating-point format, through strtod/strtof on
// the matched text alone, so the C library's extras (blanks, '+', hex) are not
// accepted. As from_chars: out of range leaves `value` as it was.
template <class T>
std::from_chars_result FromCharsFallback(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    const char* end = charconv_detail::ScanGeneral(first, last);
    if (!end) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    char* stop = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(text.c_str(), &stop);
    else
        v = std::strtod(text.c_str(), &stop);
    const bool range = errno == ERANGE;
    if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    // ERANGE also marks subnormal results, which from_chars returns as values.
    if (range && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
#ifdef CUPDROP_FLOAT_FROM_CHARS_FALLBACK
        return FromCharsFallback(first, last, value);
#else
        return std::from_chars(first, last, value);
#endif
    } else {
        return std::from_chars(first, last, value);
    }
}

}  // namespace engine
