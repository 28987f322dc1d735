// Decimal text to the 80-bit extended format, as a typed perspective factor is
// stored. The expected bytes were worked out apart from this code, by exact
// rational arithmetic (Python's fractions: the 64-bit significand nearest to the
// text's value, ties to even), and a second test holds the conversion to the C
// library's strtold over many random texts where long double is the x87 format.
#include "core/base/extended_float.h"
#include "core/base/errors.h"
#include "core/base/number_text.h"
#include "support/cases.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

// The ten bytes in file order, as the expected values were written down.
Extended bytes(std::initializer_list<int> b) {
    Extended e{};
    std::size_t i = 0;
    for (const int v : b) e[i++] = static_cast<std::uint8_t>(v);
    return e;
}

struct DecimalCase {
    const char* desc;
    QLocale::Language language;
    const char* text;
    std::optional<Extended> expected;  // nothing: refused
};

class ParseExtended : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseExtended, GivesTheNearestExtendedOrRefuses) {
    const DecimalCase& c = GetParam();
    const QLocale locale(c.language);
    const QString text = QString::fromUtf8(c.text);
    if (c.expected) {
        EXPECT_EQ(parse_extended(text, locale), *c.expected);
    } else {
        EXPECT_EQ(error_text([&] { (void)parse_extended(text, locale); }),
                  std::string("'") + c.text + "' is not a valid floating point value");
    }
}

constexpr auto C = QLocale::C;
constexpr auto De = QLocale::German;

INSTANTIATE_TEST_SUITE_P(
    Table, ParseExtended,
    testing::Values(
        // Not the widened double 00 d0 cc cc cc cc cc cc fb 3f.
        DecimalCase{"tenth", C, "0.1", bytes({0xcd, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xfb, 0x3f})},
        DecimalCase{"one_point_one", C, "1.1", bytes({0xcd, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0x8c, 0xff, 0x3f})},
        DecimalCase{"seven_tenths", C, "0.7", bytes({0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xb3, 0xfe, 0x3f})},
        DecimalCase{"pi_19_digits", C, "3.141592653589793238",
                    bytes({0x33, 0xc2, 0x68, 0x21, 0xa2, 0xda, 0x0f, 0xc9, 0x00, 0x40})},
        DecimalCase{"minus_tenth", C, "-0.1", bytes({0xcd, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xfb, 0xbf})},
        DecimalCase{"minus_two_and_a_half_spaced", C, "  -2.5 ", bytes({0, 0, 0, 0, 0, 0, 0, 0xa0, 0x00, 0xc0})},
        DecimalCase{"comma_locale", De, "0,1", bytes({0xcd, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xfb, 0x3f})},
        DecimalCase{"zero", C, "0", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        DecimalCase{"minus_zero", C, "-0.000", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        // Exactly half way between 1 and the next extended number: to the even one, 1;
        // half way above that: up to the even 1 + 2^-62; a hair above half way: up.
        DecimalCase{"tie_to_even_down", C, "1.0000000000000000000542101086242752217003726400434970855712890625",
                    bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f})},
        DecimalCase{"tie_to_even_up", C, "1.0000000000000000001626303258728256651011179201304912567138671875",
                    bytes({2, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f})},
        DecimalCase{"just_above_a_tie", C, "1.00000000000000000005421010862427522170037264004349708557128906250001",
                    bytes({1, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f})},
        // Beyond a double's range, inside the extended one.
        DecimalCase{"e400", C, "1e400", bytes({0xe6, 0xf9, 0x9f, 0xcb, 0xc8, 0x3f, 0x76, 0xda, 0x2f, 0x45})},
        DecimalCase{"e_minus_400", C, "1E-400", bytes({0xfa, 0xfa, 0x1e, 0xc9, 0x07, 0x7e, 0xfe, 0x95, 0xce, 0x3a})},
        DecimalCase{"e4000", C, "1e4000", bytes({0x61, 0x8c, 0x55, 0xfe, 0x23, 0x83, 0xba, 0xd1, 0xe6, 0x73})},
        DecimalCase{"largest_double_is_not_rounded_again", C, "1.7976931348623157e308",
                    bytes({0xac, 0xf7, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0x43})},
        // The top of the range: below half way to 2^16384 the largest finite value,
        // from half way on refused as an overflow.
        DecimalCase{"largest_finite", C, "1.18973149535723176502e4932",
                    bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0x7f})},
        DecimalCase{"just_below_overflow", C, "1.189731495357231765053511e4932",
                    bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0x7f})},
        DecimalCase{"overflow_by_a_hair", C, "1.189731495357231765053512e4932", std::nullopt},
        DecimalCase{"overflow", C, "1e5000", std::nullopt},
        DecimalCase{"overflow_by_exponent_digits", C, "1e99999999999999999999999", std::nullopt},
        DecimalCase{"overflow_by_many_digits", C, "0.00000000001e4944", std::nullopt},
        // The bottom: the smallest normal, denormals, and what rounds to zero.
        DecimalCase{"smallest_normal", C, "3.3621031431120935063e-4932",
                    bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00})},
        DecimalCase{"denormal", C, "-1e-4940", bytes({0x62, 0x8e, 0x27, 0x63, 0x06, 0, 0, 0, 0x00, 0x80})},
        DecimalCase{"smallest_denormal", C, "3.6e-4951", bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        DecimalCase{"above_half_the_smallest_denormal", C, "1.9e-4951", bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        DecimalCase{"below_half_the_smallest_denormal", C, "1.8e-4951", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        DecimalCase{"underflow", C, "1e-5000", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        DecimalCase{"negative_underflow", C, "-1e-99999999999999999999", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        // The grammar is parse_float's.
        DecimalCase{"empty", C, "", std::nullopt}, DecimalCase{"separator_only", C, ".", std::nullopt},
        DecimalCase{"point_in_comma_locale", De, "0.5", std::nullopt},
        DecimalCase{"exponent_without_digits", C, "1e", std::nullopt},
        DecimalCase{"infinity_word", C, "inf", std::nullopt}, DecimalCase{"nan_word", C, "nan", std::nullopt},
        DecimalCase{"hex", C, "0x10", std::nullopt}, DecimalCase{"trailing_junk", C, "1.5x", std::nullopt}),
    support::case_name);

TEST(ParseExtended, LongTextsCountEveryDigit) {
    // The tie above rounds down to 1; a 1 three thousand zeros further on tips it up.
    const std::string tie = "1.0000000000000000000542101086242752217003726400434970855712890625";
    const auto parse = [](const std::string& t) { return parse_extended(QString::fromStdString(t), QLocale::c()); };
    EXPECT_EQ(parse(tie + std::string(3000, '0')), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f}));
    EXPECT_EQ(parse(tie + std::string(3000, '0') + "1"), bytes({1, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f}));
    EXPECT_EQ(parse("1" + std::string(4000, '0')), parse("1e4000"));
}

// Where long double is the x87 format, glibc's strtold rounds correctly too: every
// random text must give its bytes. The texts reach over the whole range, into the
// denormals and past both ends, with up to 30 digits.
TEST(ParseExtended, AgreesWithTheCLibraryOnRandomTexts) {
    if (std::numeric_limits<long double>::digits != 64 || std::numeric_limits<long double>::max_exponent != 16384)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c_locale, nullptr);
    std::mt19937_64 rng(1604);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 20000; ++n) {
        std::string text = pick(0, 3) == 0 ? "-" : "";
        const int digits = pick(1, 30);
        for (int k = 0; k < digits; ++k) text.push_back(static_cast<char>('0' + pick(0, 9)));
        const int point = pick(0, digits);
        text.insert(text.size() - static_cast<std::size_t>(point), ".");
        const int range = pick(0, 3);
        const int exponent = range == 0 ? pick(-30, 30) : range == 1 ? pick(-4970, -4900) : pick(-5000, 5000);
        text += "e" + std::to_string(exponent);

        const long double expected = strtold_l(text.c_str(), nullptr, c_locale);
        Extended library{};
        std::memcpy(library.data(), &expected, library.size());
        const std::string got = error_text([&] {
            const Extended ours = parse_extended(QString::fromStdString(text), QLocale::c());
            if (ours != library) throw Error("different bytes");
        });
        if (expected == std::numeric_limits<long double>::infinity() ||
            expected == -std::numeric_limits<long double>::infinity())
            ASSERT_EQ(got, "'" + text + "' is not a valid floating point value") << text;
        else
            ASSERT_EQ(got, "no error") << text;
    }
    freelocale(c_locale);
}

TEST(ExtendedToLongDouble, KeepsEveryBitOfTheFormat) {
    if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "long double is not the x87 format here";
    EXPECT_EQ(extended_to_long_double(parse_extended(QStringLiteral("0.1"), QLocale::c())), 0.1L);
    EXPECT_EQ(extended_to_long_double(parse_extended(QStringLiteral("-1e4000"), QLocale::c())), -1e4000L);
    EXPECT_EQ(extended_to_long_double(parse_extended(QStringLiteral("1e-4940"), QLocale::c())), 1e-4940L);
    EXPECT_EQ(extended_to_long_double(bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x7f})),
              std::numeric_limits<long double>::infinity());
    EXPECT_TRUE(std::isnan(extended_to_long_double(bytes({1, 0, 0, 0, 0, 0, 0, 0xc0, 0xff, 0xff}))));
    // An unnormal (no integer bit, exponent not 0) is read by the format's formula.
    EXPECT_EQ(extended_to_long_double(bytes({0, 0, 0, 0, 0, 0, 0, 0x40, 0xff, 0x3f})), 0.5L);
}

}  // namespace
