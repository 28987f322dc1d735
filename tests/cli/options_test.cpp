// The number forms that the command line accepts, at their edges.

#include "cli/options.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derovar::cli;

namespace {

// Both bounds, -100 and 100, belong to the range, so 100 passes and 101 does not. A text counts
// only as a whole: one sign at most, then decimal digits, with no space, fraction, hexadecimal
// form or exponent.
TEST(CliNumbers, DecimalsInRange) {
    const struct {
        const char* text;
        std::optional<std::int64_t> want;
    } cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"-0", 0},
        {"100", 100},
        {"-100", -100},
        {"101", std::nullopt},
        {"-101", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"1e2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_decimal_in_range(c.text, -100, 100), c.want) << "'" << c.text << "'";
    EXPECT_EQ(parse_decimal_in_range("4294967295", 0, UINT32_MAX), 4294967295);
    // The magnitude 9223372036854775808 does not fit a positive std::int64_t, so a parser that
    // read the digits first and negated them afterwards would fail here.
    EXPECT_EQ(parse_decimal_in_range("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
}

TEST(CliNumbers, ListsShareTheDecimalRules) {
    using List = std::vector<std::int64_t>;
    EXPECT_EQ(parse_decimal_list("345x283", 'x', 2, 0, 1000), List({345, 283}));
    EXPECT_EQ(parse_decimal_list("3,-2", ',', 2, -5, 5), List({3, -2}));
    EXPECT_EQ(parse_decimal_list("+3,+0", ',', 2, -5, 5), List({3, 0}));
    EXPECT_EQ(parse_decimal_list("1,-2,3", ',', 3, -5, 5), List({1, -2, 3}));
    for (const char* bad : {"3", "3,", ",3", "3,4,5", "3x4", "6,0", "0,-6", " 3,4", "3, 4", ""})
        EXPECT_EQ(parse_decimal_list(bad, ',', 2, -5, 5), std::nullopt) << "'" << bad << "'";
    for (const char* bad : {"1,2", "1,2,3,4", "1,,3", "1,2,", "1,2,6"})
        EXPECT_EQ(parse_decimal_list(bad, ',', 3, -5, 5), std::nullopt) << "'" << bad << "'";
}

TEST(CliNumbers, RealsAsCReadsThem) {
    // The three expected values are exact in binary, so plain equality needs no tolerance.
    EXPECT_EQ(parse_c_real("0.5"), 0.5L);
    EXPECT_EQ(parse_c_real("-1e3"), -1000.0L);
    EXPECT_EQ(parse_c_real("7"), 7.0L);
    // Infinities and NaNs are no factors.
    for (const char* bad : {"", "x", " 1", "1 ", "1,5", "1e99999", "0.5x", "inf", "-INF", "nan", "NAN(1)"})
        EXPECT_EQ(parse_c_real(bad), std::nullopt) << "'" << bad << "'";
}

}  // namespace
