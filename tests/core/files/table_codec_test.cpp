#include "core/files/table_codec.h"

#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace derovar;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// 2024-03-05 is day 45356 after 1899-12-30.
constexpr double kMarch5 = 45356.0;
const QString kStamp = QStringLiteral("05.03.2024 14:07:09");
const double kStampValue = kMarch5 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

}  // namespace

// --- Integer text ---------------------------------------------------------------

struct IntegerCase {
    const char* desc;
    const char* text;
    std::optional<std::int32_t> value;  // nothing: the text is rejected
};
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.desc;
}

class IntegerText : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, ParsesOrNamesTheText) {
    const IntegerCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.value) {
        EXPECT_EQ(parse_integer(text), *c.value);
    } else {
        EXPECT_EQ(error_text([&] { parse_integer(text); }, "(nothing thrown)"),
                  "'" + std::string(c.text) + "' is not a valid integer value");
    }
}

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
                    IntegerCase{"non-ASCII digit", "\xd9\xa3", std::nullopt}));

TEST(Low16, KeepsTheLowSixteenBitsAsASignedValue) {
    EXPECT_EQ(low16(65539), 3);
    EXPECT_EQ(low16(65536), 0);
    EXPECT_EQ(low16(40000), -25536);
    EXPECT_EQ(low16(-1), -1);
    EXPECT_EQ(low16(std::numeric_limits<std::int32_t>::min()), 0);
    EXPECT_EQ(low16(32767), 32767);
}

// --- Date and time --------------------------------------------------------------

TEST(OleDate, KnownValues) {
    const struct {
        double value;
        QDate date;
        QTime time;
    } cases[] = {
        {0.0, {1899, 12, 30}, {0, 0}},        {1.5, {1899, 12, 31}, {12, 0}},          {-1.25, {1899, 12, 29}, {6, 0}},
        {kMarch5, {2024, 3, 5}, {0, 0}},      {kStampValue, {2024, 3, 5}, {14, 7, 9}}, {-693593.0, {1, 1, 1}, {0, 0}},
        {2958465.5, {9999, 12, 31}, {12, 0}},
    };
    for (const auto& c : cases) {
        const QDateTime dt = from_ole_date(c.value);
        EXPECT_EQ(dt.date(), c.date) << c.value;
        EXPECT_EQ(dt.time(), c.time) << c.value;
        EXPECT_EQ(ole_date(c.date, c.time), c.value) << c.value;
    }
    // Just before midnight rounds to the next day, not to a time of 24:00.
    const QDateTime late = from_ole_date(kMarch5 + 0.99999999999);
    EXPECT_EQ(late.date(), QDate(2024, 3, 6));
    EXPECT_EQ(late.time(), QTime(0, 0));
}

TEST(OleDate, ValuesNoDateCanShowAreInvalidAndShowNoText) {
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, -693594.0, 2958466.0}) {
        EXPECT_FALSE(from_ole_date(v).isValid()) << v;
        EXPECT_TRUE(date_time_text(v, kRussian).isEmpty()) << v;
    }
}

TEST(DateTimeText, RussianFormIsShortDateAndLongTimeWithoutZone) {
    EXPECT_EQ(date_time_text(kStampValue, kRussian), kStamp);
    EXPECT_EQ(date_time_text(kMarch5, kRussian), QStringLiteral("05.03.2024"));
    EXPECT_EQ(parse_date_time(kStamp, kRussian), kStampValue);
    EXPECT_EQ(parse_date_time(QStringLiteral("05.03.2024"), kRussian), kMarch5);
}

TEST(DateTimeText, EnglishFormKeepsTheCenturyAndTheHalfOfTheDay) {
    const QString text = date_time_text(kStampValue, kEnglish);
    EXPECT_TRUE(text.startsWith(QStringLiteral("3/5/2024 2:07:09"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    EXPECT_EQ(date_time_text(kMarch5, kEnglish), QStringLiteral("3/5/2024"));
}

class DateTimeRoundTrip : public testing::TestWithParam<QLocale> {};

TEST_P(DateTimeRoundTrip, TextReadsBackToTheSameValue) {
    const QLocale& locale = GetParam();
    for (const double v : {kStampValue, kMarch5, kMarch5 + 0.5, kMarch5 + (86399.0 / 86400.0), 1.0 / 86400.0, 0.0,
                           -1.25, -693593.0, 2958465.0 + (86399.0 / 86400.0), 36525.0 + (3723.0 / 86400.0)}) {
        const QString text = date_time_text(v, locale);
        EXPECT_EQ(parse_date_time(text, locale), v) << text.toStdString();
        // Midnight shows the date alone.
        EXPECT_EQ(text == locale.toString(from_ole_date(v).date(), short_date_format(locale)),
                  std::fmod(std::fabs(v), 1.0) == 0.0)
            << text.toStdString();
    }
    // Milliseconds are not shown, so the text keeps whole seconds.
    const double with_ms = kStampValue + 0.4 / 86400.0;
    EXPECT_EQ(parse_date_time(date_time_text(with_ms, locale), locale), kStampValue);
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTimeRoundTrip, testing::Values(kRussian, kEnglish, QLocale::c()),
                         [](const testing::TestParamInfo<QLocale>& info) {
                             return info.param.name().replace(QLatin1Char('_'), QString()).toStdString();
                         });

TEST(DateTimeText, UnreadableTextsAreNamedInTheError) {
    for (const char* text : {"", "abc", "32.01.2024", "05.03.2024 25:00:00", "05.03.2024 14:07", "05.03.2024x"}) {
        EXPECT_EQ(error_text([&] { parse_date_time(QString::fromUtf8(text), kRussian); }, "(nothing thrown)"),
                  "'" + std::string(text) + "' is not a valid date and time");
    }
}

// --- Rows to records ------------------------------------------------------------

// Fields in the order of the table's columns 1 to 10.
using Fields = std::array<std::int16_t, 10>;

Fields fields_of(const r_object& o) {
    return {o.kind, o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x3, o.y3, o.z3};
}

constexpr std::int16_t kSpaces = -24544;  // "  "
constexpr std::int16_t kA = -24511;       // "A "
constexpr std::int16_t k15 = -19151;      // "15"
constexpr std::int16_t kUntouched = 7;    // what the record held before

struct MakeCase {
    const char* desc;
    std::array<const char*, 10> cells;  // columns 1 to 10; the time stamp is kStamp
    Fields fields;                      // the record afterwards
    std::array<const char*, 10> cells_after;
    const char* error = nullptr;  // the error that stopped the row, if any
};
void PrintTo(const MakeCase& c, std::ostream* os) {
    *os << c.desc;
}

class MakeRow : public testing::TestWithParam<MakeCase> {};

TEST_P(MakeRow, FillsFieldsInColumnOrderAndPadsNameCells) {
    const MakeCase& c = GetParam();
    RowCells cells;
    cells[0] = kStamp;
    for (int i = 0; i < 10; ++i) cells[i + 1] = QString::fromUtf8(c.cells[i]);
    r_object rec;
    rec.time = -5.0;
    rec.padding = {1, 2, 3, 4};
    rec.kind = rec.x1 = rec.y1 = rec.z1 = rec.x2 = rec.y2 = rec.z2 = rec.x3 = rec.y3 = rec.z3 = kUntouched;

    const std::string error = error_text([&] { row_to_object(cells, rec, kRussian); }, "(nothing thrown)");
    EXPECT_EQ(error, c.error ? std::string(c.error) : "(nothing thrown)");
    EXPECT_EQ(rec.time, kStampValue);
    EXPECT_EQ(fields_of(rec), c.fields);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cells[i + 1], QString::fromUtf8(c.cells_after[i])) << "column " << i + 1;
    EXPECT_EQ(cells[0], kStamp);
    EXPECT_EQ(rec.padding, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeRow,
    testing::Values(MakeCase{"empty row is a point at the origin named six spaces",
                             {"", "", "", "", "", "", "", "", "", ""},
                             {0, 0, 0, 0, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"", "", "", "", "  ", "  ", "  ", "  ", "  ", ""}},
                    MakeCase{"point named A",
                             {"0", "10", "-20", "30", "A", "", "", "", "", "0"},
                             {0, 10, -20, 30, kA, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"0", "10", "-20", "30", "A ", "  ", "  ", "  ", "  ", "0"}},
                    MakeCase{"line naming A gives the same three codes as the point A",
                             {"2", "A", "", "", "B", "", "", "", "", "3"},
                             {2, kA, kSpaces, kSpaces, -24510, kSpaces, kSpaces, kSpaces, kSpaces, 3},
                             {"2", "A ", "  ", "  ", "B ", "  ", "  ", "  ", "  ", "3"}},
                    MakeCase{"15 in the last column of a triangle is a name part",
                             {"3", "a", "b", "c", "d", "e", "f", "g", "h", "15"},
                             {3, -24479, -24478, -24477, -24476, -24475, -24474, -24473, -24472, k15},
                             {"3", "a ", "b ", "c ", "d ", "e ", "f ", "g ", "h ", "15"}},
                    MakeCase{"15 in the last column of a line is its size",
                             {"2", "A", "", "", "A", "", "", "", "", "15"},
                             {2, kA, kSpaces, kSpaces, kA, kSpaces, kSpaces, kSpaces, kSpaces, 15},
                             {"2", "A ", "  ", "  ", "A ", "  ", "  ", "  ", "  ", "15"}},
                    MakeCase{"kind 65539 is a triangle",
                             {"65539", "15", "", "", "", "", "", "", "", ""},
                             {3, k15, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces},
                             {"65539", "15", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "}},
                    MakeCase{"kind 65536 is a point",
                             {"65536", "15", "", "", "", "", "", "", "", ""},
                             {0, 15, 0, 0, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"65536", "15", "", "", "  ", "  ", "  ", "  ", "  ", ""}},
                    MakeCase{"coordinates keep their low 16 bits",
                             {"0", "40000", "-65537", "$1F", "", "", "", "", "", "0x1F"},
                             {0, -25536, -1, 31, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 31},
                             {"0", "40000", "-65537", "$1F", "  ", "  ", "  ", "  ", "  ", "0x1F"}},
                    MakeCase{"characters after the second are ignored and stay",
                             {"1", "ABC", "", "", "Яблоко", "", "", "", "", "0"},
                             {1, -15807, kSpaces, kSpaces, static_cast<std::int16_t>(0xDF + 256 * 0xE1 - 32768),
                              kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"1", "ABC", "  ", "  ", "Яблоко", "  ", "  ", "  ", "  ", "0"}},
                    MakeCase{"negative kind reads the size column as a name part",
                             {"-1", "", "", "", "", "", "", "", "", "7"},
                             {-1, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, -24521},
                             {"-1", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "7 "}},
                    MakeCase{"letters in a point's x1 stop the row there",
                             {"0", "abc", "", "", "", "", "", "", "", ""},
                             {0, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                              kUntouched, kUntouched},
                             {"0", "abc", "", "", "", "", "", "", "", ""},
                             "'abc' is not a valid integer value"},
                    MakeCase{"a bad size stops the row after the name cells were padded",
                             {"0", "1", "2", "3", "P", "", "", "", "", "big"},
                             {0, 1, 2, 3, -24496, kSpaces, kSpaces, kSpaces, kSpaces, kUntouched},
                             {"0", "1", "2", "3", "P ", "  ", "  ", "  ", "  ", "big"},
                             "'big' is not a valid integer value"},
                    MakeCase{"a bad kind stops before any coordinate",
                             {"x", "", "", "", "", "", "", "", "", ""},
                             {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                              kUntouched, kUntouched, kUntouched},
                             {"x", "", "", "", "", "", "", "", "", ""},
                             "'x' is not a valid integer value"}));

TEST(MakeRowTime, ABadTimeStampStopsTheRowBeforeAnyField) {
    RowCells cells;
    cells[0] = QStringLiteral("31.02.2024");
    cells[1] = QStringLiteral("0");
    r_object rec;
    rec.time = 1.0;
    rec.kind = 9;
    EXPECT_EQ(error_text([&] { row_to_object(cells, rec, kRussian); }, "(nothing thrown)"), "'31.02.2024' is not a valid date and time");
    EXPECT_EQ(rec.time, 1.0);
    EXPECT_EQ(rec.kind, 9);
    EXPECT_EQ(cells[5], QString());
}

TEST(RecordRows, EveryKindShowsAndReadsBackTheSameRecord) {
    r_object point;
    point.time = kStampValue;
    point.kind = 0;
    point.x1 = -32768;
    point.y1 = 32767;
    point.z1 = 5;
    point.x2 = pair_code(QStringLiteral("Яб"));
    point.y2 = pair_code(QStringLiteral("  "));
    point.z2 = pair_code(QStringLiteral("zz"));
    point.x3 = pair_code(QStringLiteral("ла"));
    point.y3 = pair_code(QStringLiteral("ко"));
    point.z3 = 12;
    point.padding = {9, 8, 7, 6};
    r_object line = point;
    line.kind = 2;
    line.x1 = pair_code(QStringLiteral("Яб"));
    line.time = kMarch5;
    r_object triangle = line;
    triangle.kind = 3;
    triangle.z3 = pair_code(QStringLiteral("15"));
    r_object odd = triangle;
    odd.kind = -7;

    for (const r_object& rec : {point, line, triangle, odd}) {
        RowCells cells = object_to_row(rec, kRussian);
        const RowCells shown = cells;
        r_object back;
        back.padding = rec.padding;
        row_to_object(cells, back, kRussian);
        EXPECT_EQ(back, rec) << rec.kind;
        EXPECT_EQ(cells, shown) << "full cells need no padding";
    }
    const RowCells p = object_to_row(point, kRussian);
    EXPECT_EQ(p, (RowCells{kStamp, "0", "-32768", "32767", "5", "Яб", "  ", "zz", "ла", "ко", "12"}));
    const RowCells t = object_to_row(triangle, kRussian);
    EXPECT_EQ(t[1], QStringLiteral("3"));
    EXPECT_EQ(t[2], QStringLiteral("Яб"));
    EXPECT_EQ(t[10], QStringLiteral("15"));
}

TEST(RecordRows, PairCodeZeroShowsItsTwoBytes) {
    r_object rec;  // all zero: a point whose name codes are 0
    const RowCells cells = object_to_row(rec, kRussian);
    EXPECT_EQ(cells[0], QStringLiteral("30.12.1899"));
    EXPECT_EQ(cells[5], QString(QChar(0)) + QChar(0x0402));
}
