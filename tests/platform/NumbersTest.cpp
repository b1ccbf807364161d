// The floating-point text the browser's build reads and writes without std::from_chars and
// std::to_chars for double: it must read and write exactly what they do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Numbers.h"

namespace selva {
namespace {

// Runs the fallback number reader and writer side by side with the standard library and expects
// the same results. Reading is compared by error code, stopping point and value; writing by exact
// text and by reading the text back. The lists favour inputs where strtod and from_chars disagree,
// such as a leading plus or space, hexadecimal and out-of-range numbers.
TEST(NumbersTest, TheFallbackReadsWhatFromCharsReads) {
    const char* texts[] = {"0",        "2.5",
                           "-0.25",    ".5",
                           "1e3",      "1.25e-2",
                           "12abc",    "7.",
                           "3.x",      "+1",
                           " 1",       "",
                           "-",        "abc",
                           "0x1A",     "-0x2",
                           "inf",      "-inf",
                           "nan",      "1e400",
                           "0.1",      "123456789012345678901234567890",
                           "4.9e-324", "1e-400"};
    for (const char* text : texts) {
        const std::string s(text);
        // A value that none of the texts spells, so an untouched result can be recognised.
        double expected = -7.0, actual = -7.0;
        const auto want = std::from_chars(s.data(), s.data() + s.size(), expected);
        const auto got = numbers_detail::parseDoubleC(s.data(), s.data() + s.size(), actual);
        // Out of range: from_chars reports it and leaves the value; strtod gives inf or 0.
        if (want.ec == std::errc::result_out_of_range) {
            // Only the stopping point is compared here; the code and value checks below must be
            // skipped.
            EXPECT_EQ(got.ptr, want.ptr) << text;
            continue;
        }
        EXPECT_EQ(got.ec, want.ec) << text;
        // For "0x1A" both must stop after the 0, at offset 1, where plain strtod would read on and
        // give 26.
        EXPECT_EQ(got.ptr - s.data(), want.ptr - s.data()) << text;
        // NaN never equals itself, so its value is left out.
        if (want.ec == std::errc{} && !std::isnan(expected)) {
            EXPECT_EQ(actual, expected) << text;
        }
        if (want.ec != std::errc{}) {
            EXPECT_EQ(actual, -7.0) << text << ": the value is left alone";
        }
    }
}

TEST(NumbersTest, TheFallbackWritesTheShortestTextThatReadsBack) {
    const double values[] = {0.0,
                             1.0,
                             2.5,
                             -0.25,
                             100.0,
                             0.1,
                             1.0 / 3.0,
                             96.5,
                             12.345,
                             1e-7,
                             123456.0,
                             2.0 / 3.0 * 100.0,
                             1e21,
                             1e22,
                             -1.5e-10,
                             5e-324,
                             1.7976931348623157e308};
    for (const double value : values) {
        const std::string text = numbers_detail::formatShortestC(value);
        // Exact equality is intended: the text must give back the same double, down to the
        // smallest and largest in the list.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // Reading back is not enough, as 0.1 written with 17 digits would pass that too; the text
        // must also match.
        EXPECT_EQ(text, formatShortest(value)) << value;
    }
}

}  // namespace
}  // namespace selva
