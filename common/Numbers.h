#pragma once
// Floating-point text without the locale: std::from_chars and std::to_chars where the C++
// library has them for double, and the same behaviour built on the C library where it does
// not (the browser's). Standard library only.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace selva {

namespace numbers_detail {

// std::from_chars for double in its general format, on strtod: no leading space or '+', no
// hexadecimal. The game never sets a locale, so strtod reads '.' as the decimal point.
inline std::from_chars_result parseDoubleC(const char* first, const char* last, double& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const bool startsWell =
        p != last && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                      *p == 'I' || *p == 'n' || *p == 'N');
    if (!startsWell) return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // A "0x" after the sign would be read as hexadecimal; from_chars stops at the 'x'.
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    value = parsed;
    return {first + (end - text.c_str()), std::errc{}};
}

// The shortest text that reads back as the same double, as std::to_chars gives it: the
// fewest digits that do, written plainly or with an exponent, whichever is shorter (plainly
// on a tie). Finite values only.
inline std::string formatShortestC(double value) {
    char scientific[40];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
        if (std::strtod(scientific, nullptr) == value) break;
    }
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    const char* e = std::strchr(scientific, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    char plain[400];
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    std::snprintf(plain, sizeof plain, "%.*f", decimals, value);
    return std::strlen(plain) <= std::strlen(scientific) ? plain : scientific;
}

}  // namespace numbers_detail

inline std::from_chars_result parseDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return numbers_detail::parseDoubleC(first, last, value);
#endif
}

inline std::string formatShortest(double value) {
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    return numbers_detail::formatShortestC(value);
#endif
}

}  // namespace selva
