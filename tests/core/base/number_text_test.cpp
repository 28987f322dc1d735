/*
 * Checks number text in both directions: floating-point text read into a double, long doubles
 * written with up to 15 significant digits, and two integer readers with different rules. The
 * tables pair each text with a value or with nothing, and a refusal must throw an error that
 * quotes the text exactly as given, spaces included. Formatted numbers are also read back, through
 * the extended parser, because some lie outside the range of a double. Decimal separators follow
 * the locale passed in.
 */
#include "core/base/number_text.h"
#include "core/base/errors.h"
#include "support/cases.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace derovar;

namespace {

using support::PrintTo;

// ---- floating-point text --------------------------------------------------------

struct FloatCase {
    const char* desc;
    QLocale::Language language;
    const char* text;
    std::optional<double> value;  // nothing: refused
};

class ParseFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat, ReadsOrRefuses) {
    const auto& c = GetParam();
    const QLocale locale(c.language);
    const QString text = QString::fromUtf8(c.text);
    // This asks whether a value is expected, not whether it is nonzero: the underflow row expects
    // 0.0 and still takes this branch.
    if (c.value) {
        EXPECT_EQ(parse_float(text, locale), *c.value);
        return;
    }
    try {
        parse_float(text, locale);
        // Reached only when nothing was thrown; an exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), std::string("'") + c.text + "' is not a valid floating point value");
    }
}

constexpr auto C = QLocale::C;
constexpr auto De = QLocale::German;

// The two ends of the range differ: 1e-400 is too small for a double and reads as 0, while 1e400
// is refused. The limit applies to the value and not to the written exponent: 0.00000000001e320 is
// 1e309, above the largest double of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFloat,
    testing::Values(
        FloatCase{"plain", C, "1.5", 1.5}, FloatCase{"surrounding_spaces", C, "  -2.25 ", -2.25},
        FloatCase{"plus_sign", C, "+3", 3.0}, FloatCase{"exponent", C, "1e300", 1e300},
        FloatCase{"exponent_signed_upper", C, "2.5E-3", 0.0025}, FloatCase{"leading_separator", C, ".5", 0.5},
        FloatCase{"trailing_separator", C, "5.", 5.0}, FloatCase{"comma_locale", De, "0,125", 0.125},
        FloatCase{"underflow_is_zero", C, "1e-400", 0.0}, FloatCase{"point_in_comma_locale", De, "0.5", std::nullopt},
        FloatCase{"empty", C, "", std::nullopt}, FloatCase{"only_spaces", C, "   ", std::nullopt},
        FloatCase{"letters", C, "abc", std::nullopt}, FloatCase{"separator_only", C, ".", std::nullopt},
        FloatCase{"exponent_without_digits", C, "1e", std::nullopt}, FloatCase{"inner_space", C, "1 5", std::nullopt},
        FloatCase{"trailing_junk", C, "1.5x", std::nullopt}, FloatCase{"infinity_word", C, "inf", std::nullopt},
        FloatCase{"hex", C, "0x10", std::nullopt}, FloatCase{"overflow", C, "1e400", std::nullopt},
        FloatCase{"overflow_by_many_digits", C, "0.00000000001e320", std::nullopt}),
    support::case_name);

struct FormatCase {
    const char* desc;
    // Double literals such as 0.1 are widened with their rounding error, which 15 digits do not
    // show; the 1e4000 rows need the wider type.
    long double value;
    QLocale::Language language;
    const char* text;
};

class GeneralFloatText : public testing::TestWithParam<FormatCase> {};

TEST_P(GeneralFloatText, FormatsAndReadsBack) {
    const auto& c = GetParam();
    const QLocale locale(c.language);
    const QString text = general_float_text(c.value, locale);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // INF is output only, as the parsers refuse the word, and zero cannot be the divisor of the
    // ratio below.
    if (std::isfinite(c.value) && c.value != 0) {
        // A ratio suits magnitudes from 1e-4000 to 1e4000 alike, and it is taken in long double
        // before the cast, since 1e4000 does not fit a double. Rounding to 15 digits moves a value
        // by at most about 5e-15 of itself, which 1e-14 admits.
        EXPECT_NEAR(static_cast<double>(extended_to_long_double(parse_extended(text, locale)) / c.value), 1.0, 1e-14);
    }
}

// Fixed notation ends at 15 integer digits and below 0.00001. Rounding comes before that choice:
// 999999999999999.9 becomes 1000000000000000 at 15 digits, which has 16 integer digits and so is
// written 1E15.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralFloatText,
    testing::Values(FormatCase{"zero", 0.0, C, "0"}, FormatCase{"one", 1.0, C, "1"}, FormatCase{"half", 0.5, C, "0.5"},
                    FormatCase{"minus_2_25", -2.25, C, "-2.25"}, FormatCase{"e300", 1e300, C, "1E300"},
                    FormatCase{"e_minus_300", -1.5e-300, C, "-1.5E-300"},
                    FormatCase{"third_15_digits", 1.0 / 3.0, C, "0.333333333333333"},
                    FormatCase{"tenth", 0.1, C, "0.1"},
                    FormatCase{"fifteen_integer_digits", 123456789012345.0, C, "123456789012345"},
                    FormatCase{"sixteen_integer_digits", 1234567890123456.0, C, "1.23456789012346E15"},
                    FormatCase{"rounds_up_to_next_power", 999999999999999.9, C, "1E15"},
                    FormatCase{"smallest_fixed", 0.0001, C, "0.0001"},
                    FormatCase{"smallest_fixed_exponent", 0.00001234, C, "0.00001234"},
                    FormatCase{"just_below_fixed", 0.000009, C, "9E-6"},
                    FormatCase{"scientific_below", 0.000001, C, "1E-6"}, FormatCase{"comma_locale", 2.75, De, "2,75"},
                    FormatCase{"infinity", HUGE_VAL, C, "INF"}, FormatCase{"extended_e4000", 1e4000L, C, "1E4000"},
                    FormatCase{"extended_e_minus_4000", -1.5e-4000L, De, "-1,5E-4000"}),
    support::case_name);

// ---- integer text ----------------------------------------------------------------

TEST(DecimalInt32, ReadsInt32AndRefusesTheRest) {
    // Spaces on both sides are allowed and empty text is refused, unlike in the table-cell reader
    // below. -2147483648 must pass although its magnitude is one above INT32_MAX, so the limit
    // depends on the sign.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"42", 42},
                 {" 7 ", 7},
                 {"-2147483648", INT32_MIN},
                 {"+2147483647", INT32_MAX},
                 {"2147483648", {}},
                 {"-2147483649", {}},
                 {"99999999999999999999", {}},
                 {"", {}},
                 {"-", {}},
                 {"4x", {}},
                 {"1.0", {}},
                 {"1e3", {}}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.value) {
            EXPECT_EQ(parse_decimal_int32(text), *c.value) << c.text;
            continue;
        }
        try {
            parse_decimal_int32(text);
            // Unlike FAIL, this does not leave the function, so the remaining rows still run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.text + "' is not a valid integer value");
        }
    }
}

// ---- integer text as a table cell holds it ------------------------------------------

struct IntegerCase {
    const char* desc;
    const char* text;
    std::optional<std::int32_t> value;  // nothing: the text is rejected
};

class IntegerText : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, ParsesOrNamesTheText) {
    const IntegerCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.value) {
        EXPECT_EQ(parse_int32_decimal_or_hex(text), *c.value);
    } else {
        EXPECT_EQ(error_text([&] { parse_int32_decimal_or_hex(text); }, "(nothing thrown)"),
                  std::string("'") + c.text + "' is not a valid integer value");
    }
}

// Empty text is 0, but spaces alone or after the number are refused. A sign comes before the hex
// prefix, so -$10 is -16, and 007 is decimal 7. Hex is read as a magnitude, not as a bit pattern:
// $80000000 is 2147483648 and is refused instead of wrapping to the smallest value.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerText,
    testing::Values(IntegerCase{"empty is zero", "", 0}, IntegerCase{"decimal", "15", 15},
                    IntegerCase{"leading spaces and minus", "   -7", -7}, IntegerCase{"plus sign", "+8", 8},
                    IntegerCase{"dollar hex", "$1F", 31}, IntegerCase{"0x hex", "0x1F", 31},
                    IntegerCase{"0X hex mixed case", "0X1f", 31}, IntegerCase{"negative hex", "-$10", -16},
                    IntegerCase{"leading zeros", "007", 7}, IntegerCase{"largest", "2147483647", 2147483647},
                    IntegerCase{"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
                    IntegerCase{"hex largest", "$7FFFFFFF", 2147483647}, IntegerCase{"letters", "abc", std::nullopt},
                    IntegerCase{"above range", "2147483648", std::nullopt},
                    IntegerCase{"below range", "-2147483649", std::nullopt},
                    IntegerCase{"hex above range", "$80000000", std::nullopt},
                    IntegerCase{"many digits", "99999999999999999999999", std::nullopt},
                    IntegerCase{"spaces only", "  ", std::nullopt}, IntegerCase{"trailing space", "1 ", std::nullopt},
                    IntegerCase{"sign only", "-", std::nullopt}, IntegerCase{"dollar only", "$", std::nullopt},
                    IntegerCase{"0x only", "0x", std::nullopt}, IntegerCase{"bad hex digit", "$1G", std::nullopt},
                    IntegerCase{"decimal point", "1.5", std::nullopt}, IntegerCase{"two signs", "--1", std::nullopt},
                    IntegerCase{"hex digit without prefix", "1F", std::nullopt},
                    IntegerCase{"non-ASCII digit", "\xd9\xa3", std::nullopt}),
    support::case_name);

}  // namespace
