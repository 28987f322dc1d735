#include "core/files/calibration.h"
#include "core/base/errors.h"
#include "core/base/number_text.h"
#include "core/base/safe_file.h"
#include "support/file_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace derovar;

namespace {

// ---- floating-point text --------------------------------------------------------

struct FloatCase {
    const char* desc;
    QLocale::Language language;
    const char* text;
    std::optional<double> value;  // nothing: refused
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.desc; }

class ParseFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat, ReadsOrRefuses) {
    const auto& c = GetParam();
    const QLocale locale(c.language);
    const QString text = QString::fromUtf8(c.text);
    if (c.value) {
        EXPECT_EQ(parse_float(text, locale), *c.value);
        return;
    }
    try {
        parse_float(text, locale);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

constexpr auto C = QLocale::C;
constexpr auto De = QLocale::German;

INSTANTIATE_TEST_SUITE_P(
    Table, ParseFloat,
    testing::Values(FloatCase{"plain", C, "1.5", 1.5}, FloatCase{"surrounding_spaces", C, "  -2.25 ", -2.25},
                    FloatCase{"plus_sign", C, "+3", 3.0}, FloatCase{"exponent", C, "1e300", 1e300},
                    FloatCase{"exponent_signed_upper", C, "2.5E-3", 0.0025},
                    FloatCase{"leading_separator", C, ".5", 0.5}, FloatCase{"trailing_separator", C, "5.", 5.0},
                    FloatCase{"comma_locale", De, "0,125", 0.125},
                    FloatCase{"underflow_is_zero", C, "1e-400", 0.0},
                    FloatCase{"point_in_comma_locale", De, "0.5", std::nullopt},
                    FloatCase{"empty", C, "", std::nullopt}, FloatCase{"only_spaces", C, "   ", std::nullopt},
                    FloatCase{"letters", C, "abc", std::nullopt}, FloatCase{"separator_only", C, ".", std::nullopt},
                    FloatCase{"exponent_without_digits", C, "1e", std::nullopt},
                    FloatCase{"inner_space", C, "1 5", std::nullopt},
                    FloatCase{"trailing_junk", C, "1.5x", std::nullopt},
                    FloatCase{"infinity_word", C, "inf", std::nullopt},
                    FloatCase{"hex", C, "0x10", std::nullopt},
                    FloatCase{"overflow", C, "1e400", std::nullopt},
                    FloatCase{"overflow_by_many_digits", C, "0.00000000001e320", std::nullopt}),
    [](const auto& info) { return std::string(info.param.desc); });

struct FormatCase {
    const char* desc;
    double value;
    QLocale::Language language;
    const char* text;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.desc; }

class GeneralFloatText : public testing::TestWithParam<FormatCase> {};

TEST_P(GeneralFloatText, FormatsAndReadsBack) {
    const auto& c = GetParam();
    const QLocale locale(c.language);
    const QString text = general_float_text(c.value, locale);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    if (std::isfinite(c.value) && c.value != 0.0) {
        EXPECT_NEAR(parse_float(text, locale) / c.value, 1.0, 1e-14);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneralFloatText,
    testing::Values(FormatCase{"zero", 0.0, C, "0"}, FormatCase{"one", 1.0, C, "1"}, FormatCase{"half", 0.5, C, "0.5"},
                    FormatCase{"minus_2_25", -2.25, C, "-2.25"}, FormatCase{"e300", 1e300, C, "1E300"},
                    FormatCase{"e_minus_300", -1.5e-300, C, "-1.5E-300"},
                    FormatCase{"third_15_digits", 1.0 / 3.0, C, "0.333333333333333"},
                    FormatCase{"tenth", 0.1, C, "0.1"}, FormatCase{"fifteen_integer_digits", 123456789012345.0, C,
                                                                   "123456789012345"},
                    FormatCase{"sixteen_integer_digits", 1234567890123456.0, C, "1.23456789012346E15"},
                    FormatCase{"rounds_up_to_next_power", 999999999999999.9, C, "1E15"},
                    FormatCase{"smallest_fixed", 0.0001, C, "0.0001"},
                    FormatCase{"smallest_fixed_exponent", 0.00001234, C, "0.00001234"},
                    FormatCase{"just_below_fixed", 0.000009, C, "9E-6"},
                    FormatCase{"scientific_below", 0.000001, C, "1E-6"},
                    FormatCase{"comma_locale", 2.75, De, "2,75"},
                    FormatCase{"infinity", HUGE_VAL, C, "INF"}),
    [](const auto& info) { return std::string(info.param.desc); });

// ---- integer text ----------------------------------------------------------------

TEST(ParseInt, ReadsInt32AndRefusesTheRest) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"42", 42},           {" 7 ", 7},       {"-2147483648", INT32_MIN}, {"+2147483647", INT32_MAX},
                 {"2147483648", {}},   {"-2147483649", {}}, {"99999999999999999999", {}}, {"", {}},
                 {"-", {}},            {"4x", {}},       {"1.0", {}},                {"1e3", {}}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        if (c.value) {
            EXPECT_EQ(parse_int(text), *c.value) << c.text;
            continue;
        }
        try {
            parse_int(text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

// ---- sett.set ----------------------------------------------------------------------

TEST(Calibration, ReadsTheFirstLine) {
    const struct {
        const char* desc;
        std::string_view text;
        std::optional<std::uint32_t> ppcm;
        const char* error_line;
    } cases[] = {
        {"written_form", "38\r\n", 38u, nullptr},
        {"no_line_end", "42", 42u, nullptr},
        {"only_first_line", "40\nabc\r\n", 40u, nullptr},
        {"zero", "0\r\n", 0u, nullptr},
        {"empty_file", "", 0u, nullptr},
        {"empty_line", "\r\n17\r\n", 0u, nullptr},
        {"largest", "2147483647\r\n", 2147483647u, nullptr},
        {"not_a_number", "abc\r\n", std::nullopt, "abc"},
        {"negative", "-5\r\n", std::nullopt, "-5"},
        {"beyond_int32", "4294967291\r\n", std::nullopt, "4294967291"},
    };
    for (const auto& c : cases) {
        if (c.ppcm) {
            EXPECT_EQ(read_ppcm_text(c.text), *c.ppcm) << c.desc;
            continue;
        }
        try {
            read_ppcm_text(c.text);
            ADD_FAILURE() << "accepted " << c.desc;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.error_line) + "' is not a valid integer value") << c.desc;
        }
    }
}

TEST(Calibration, WritesDigitsAndCrLfAndKeepsTheOldFileOnFailure) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("sett.set")).toStdString();
    write_ppcm(38, path);
    EXPECT_EQ(read_file(path), (Bytes{'3', '8', 13, 10}));
    EXPECT_EQ(read_ppcm_file(path), 38u);
    {
        FileSizeLimit limit(3);
        EXPECT_THROW(write_ppcm(123456, path), Error);
    }
    EXPECT_EQ(read_ppcm_file(path), 38u);
}

TEST(Calibration, GuessesFromPixelsPerInch) {
    EXPECT_EQ(ppcm_from_ppi(96), 37);
    EXPECT_EQ(auto_ppcm_from_ppi(96), 38);
    EXPECT_EQ(ppcm_from_ppi(120), 47);
    EXPECT_EQ(auto_ppcm_from_ppi(120), 48);
    EXPECT_EQ(ppcm_from_ppi(0), 0);
    EXPECT_EQ(ppcm_from_ppi(1e12), INT32_MAX);
}

}  // namespace
