#include "core/files/table_codec.h"

#include "core/base/cp1251.h"
#include "core/base/date_time.h"
#include "core/base/errors.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

using namespace derovar;
using support::PrintTo;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// 2024-03-05 is day 45356 after 1899-12-30.
constexpr double kMarch5 = 45356.0;
const QString kStamp = QStringLiteral("05.03.2024 14:07:09");
// 14:07:09 is 50829 seconds into the day, so the fraction added is 50829 / 86400, about 0.588.
const double kStampValue = kMarch5 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

}  // namespace

TEST(Low16, KeepsTheLowSixteenBitsAsASignedValue) {
    // 65539 is 65536 + 3, so 3 is left. In 40000 the top one of the 16 bits is set, which makes it
    // 40000 - 65536 = -25536.
    EXPECT_EQ(low16(65539), 3);
    EXPECT_EQ(low16(65536), 0);
    EXPECT_EQ(low16(40000), -25536);
    EXPECT_EQ(low16(-1), -1);
    EXPECT_EQ(low16(std::numeric_limits<std::int32_t>::min()), 0);
    EXPECT_EQ(low16(32767), 32767);
}

// --- Rows to records ------------------------------------------------------------

// Fields in the order of the table's columns 1 to 10.
using Fields = std::array<std::int16_t, 10>;

// Puts a record into column order, which takes x1, y1, z1 first, then x2, y2, z2 and x3, y3, z3,
// so that one comparison covers a whole row.
Fields fields_of(const r_object& o) { return {o.kind, o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x3, o.y3, o.z3}; }

constexpr std::int16_t kSpaces = kBlankPair;  // "  "
constexpr std::int16_t kA = -24511;           // "A "
constexpr std::int16_t k15 = -19151;          // "15"
constexpr std::int16_t kUntouched = 7;        // what the record held before

// One row to read, with the record and the cells expected afterwards. A row that fails lists its
// partial result too, since fields and cells handled before the bad one keep their new contents.
struct MakeCase {
    const char* desc;
    std::array<const char*, 10> cells;  // columns 1 to 10; the time stamp is kStamp
    Fields fields;                      // the record afterwards
    // Differs from cells only where a name cell was shorter than two characters; number cells keep
    // their text, even when empty.
    std::array<const char*, 10> cells_after;
    const char* error = nullptr;  // the error that stopped the row, if any
};

class MakeRow : public testing::TestWithParam<MakeCase> {};

// Runs one case through row_to_object without a stored time. The time is expected in every case,
// even those that fail, because the stamp is read before the kind and all of them have a good one.
TEST_P(MakeRow, FillsFieldsInColumnOrderAndPadsNameCells) {
    const MakeCase& c = GetParam();
    RowCells cells;
    cells[0] = kStamp;
    for (int i = 0; i < 10; ++i) cells[i + 1] = QString::fromUtf8(c.cells[i]);
    r_object rec;
    rec.time = -5.0;
    // The row has no column for the padding, so these bytes must come through unchanged.
    rec.padding = {1, 2, 3, 4};
    rec.kind = rec.x1 = rec.y1 = rec.z1 = rec.x2 = rec.y2 = rec.z2 = rec.x3 = rec.y3 = rec.z3 = kUntouched;

    // The second argument is the text returned when no error is thrown, which lets good and bad
    // rows share one comparison.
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
                             {kNamedPoint, 0, 0, 0, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"", "", "", "", "  ", "  ", "  ", "  ", "  ", ""}},
                    MakeCase{"point named A",
                             {"0", "10", "-20", "30", "A", "", "", "", "", "0"},
                             {kNamedPoint, 10, -20, 30, kA, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"0", "10", "-20", "30", "A ", "  ", "  ", "  ", "  ", "0"}},
                    MakeCase{"line naming A gives the same three codes as the point A",
                             {"2", "A", "", "", "B", "", "", "", "", "3"},
                             {kLine, kA, kSpaces, kSpaces, -24510, kSpaces, kSpaces, kSpaces, kSpaces, 3},
                             {"2", "A ", "  ", "  ", "B ", "  ", "  ", "  ", "  ", "3"}},
                    MakeCase{"15 in the last column of a triangle is a name part",
                             {"3", "a", "b", "c", "d", "e", "f", "g", "h", "15"},
                             {kTriangle, -24479, -24478, -24477, -24476, -24475, -24474, -24473, -24472, k15},
                             {"3", "a ", "b ", "c ", "d ", "e ", "f ", "g ", "h ", "15"}},
                    MakeCase{"15 in the last column of a line is its size",
                             {"2", "A", "", "", "A", "", "", "", "", "15"},
                             {kLine, kA, kSpaces, kSpaces, kA, kSpaces, kSpaces, kSpaces, kSpaces, 15},
                             {"2", "A ", "  ", "  ", "A ", "  ", "  ", "  ", "  ", "15"}},
                    MakeCase{"kind 65539 is a triangle",
                             {"65539", "15", "", "", "", "", "", "", "", ""},
                             {kTriangle, k15, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces},
                             {"65539", "15", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "}},
                    MakeCase{"kind 65536 is a point",
                             {"65536", "15", "", "", "", "", "", "", "", ""},
                             {kNamedPoint, 15, 0, 0, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"65536", "15", "", "", "  ", "  ", "  ", "  ", "  ", ""}},
                    MakeCase{"coordinates keep their low 16 bits",
                             {"0", "40000", "-65537", "$1F", "", "", "", "", "", "0x1F"},
                             {kNamedPoint, -25536, -1, 31, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, 31},
                             {"0", "40000", "-65537", "$1F", "  ", "  ", "  ", "  ", "  ", "0x1F"}},
                    MakeCase{"characters after the second are ignored and stay",
                             {"1", "ABC", "", "", "Яблоко", "", "", "", "", "0"},
                             {kDot, -15807, kSpaces, kSpaces, static_cast<std::int16_t>(0xDF + 256 * 0xE1 - 32768),
                              kSpaces, kSpaces, kSpaces, kSpaces, 0},
                             {"1", "ABC", "  ", "  ", "Яблоко", "  ", "  ", "  ", "  ", "0"}},
                    MakeCase{"negative kind reads the size column as a name part",
                             {"-1", "", "", "", "", "", "", "", "", "7"},
                             {-1, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, kSpaces, -24521},
                             {"-1", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "7 "}},
                    MakeCase{"letters in a point's x1 stop the row there",
                             {"0", "abc", "", "", "", "", "", "", "", ""},
                             {kNamedPoint, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                              kUntouched, kUntouched, kUntouched},
                             {"0", "abc", "", "", "", "", "", "", "", ""},
                             "'abc' is not a valid integer value"},
                    MakeCase{"a bad size stops the row after the name cells were padded",
                             {"0", "1", "2", "3", "P", "", "", "", "", "big"},
                             {kNamedPoint, 1, 2, 3, -24496, kSpaces, kSpaces, kSpaces, kSpaces, kUntouched},
                             {"0", "1", "2", "3", "P ", "  ", "  ", "  ", "  ", "big"},
                             "'big' is not a valid integer value"},
                    MakeCase{"a bad kind stops before any coordinate",
                             {"x", "", "", "", "", "", "", "", "", ""},
                             {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                              kUntouched, kUntouched, kUntouched},
                             {"x", "", "", "", "", "", "", "", "", ""},
                             "'x' is not a valid integer value"}),
    support::case_name);

// February has no 31st, so the first cell fails. Time and kind keep their old values, and the
// empty name cell in column 5 shows that no padding took place either.
TEST(MakeRowTime, ABadTimeStampStopsTheRowBeforeAnyField) {
    RowCells cells;
    cells[0] = QStringLiteral("31.02.2024");
    cells[1] = QStringLiteral("0");
    r_object rec;
    rec.time = 1.0;
    rec.kind = 9;
    EXPECT_EQ(error_text([&] { row_to_object(cells, rec, kRussian); }, "(nothing thrown)"),
              "'31.02.2024' is not a valid date and time");
    EXPECT_EQ(rec.time, 1.0);
    EXPECT_EQ(rec.kind, 9);
    EXPECT_EQ(cells[5], QString());
}

// The scene builder the other tests make rows with packs names as the table does,
// and kBlank is what the table writes for an empty name cell.
// A time stamp cell that still shows its stored value unchanged is not read: the
// record keeps the stored value bit for bit, also one no date can show.
TEST(MakeRowTime, AnUneditedStampKeepsTheStoredValueBitForBit) {
    // The text shows whole seconds, so the extra 0.4 s is lost if the cell is parsed instead of
    // the stored value being kept.
    const double with_ms = kStampValue + 0.4 / 86400.0;
    // A NaN with chosen low bits, so that replacing it with some other NaN would be noticed.
    const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'DEAD'BEEF});
    for (const double stored : {with_ms, nan, 1e300}) {
        // The stamp cell is made with the same function and locale as the codec is given, so it
        // equals the text of the stored value and counts as unedited.
        RowCells cells{date_time_text(stored, kRussian), "1", "A", "", "", "", "", "", "", "", "3"};
        r_object rec;
        row_to_object(cells, rec, kRussian, stored);
        // Compares bit patterns because a NaN is not equal to itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rec.time), std::bit_cast<std::uint64_t>(stored));
        EXPECT_EQ(rec.kind, kDot);
        EXPECT_EQ(rec.z3, 3);
    }
    // Without a stored value the text is read: to the second, and an empty one fails.
    RowCells shown{date_time_text(with_ms, kRussian), "1", "A", "", "", "", "", "", "", "", "3"};
    r_object rec;
    row_to_object(shown, rec, kRussian);
    EXPECT_EQ(rec.time, kStampValue);
    RowCells empty{"", "1", "A", "", "", "", "", "", "", "", "3"};
    EXPECT_EQ(error_text([&] { row_to_object(empty, rec, kRussian); }), "'' is not a valid date and time");
}

// Each case gives a typed row and the builder's record for the same object. A label's name is
// spread over the columns two characters at a time: "Яб  zz" fills column 5 with "Яб", leaves 6
// blank and puts "zz" in 7, while its text "лако" goes into 8 and 9 as "ла" and "ко".
TEST(MakeRowFromBuilder, TypedRowsAreTheBuildersRows) {
    using support::kBlank;
    const struct {
        const char* desc;
        RowCells cells;
        r_object expected;
    } cases[] = {
        {"label",
         {kStamp, "0", "10", "-20", "30", "Яб", "", "zz", "ла", "ко", "12"},
         support::label(QStringLiteral("Яб  zz"), 10, -20, 30, 12, QStringLiteral("лако"))},
        {"point without label text",
         {kStamp, "0", "1", "2", "3", "p", "", "", "", "", "0"},
         support::label("p", 1, 2, 3, 0, QString())},
        {"dot", {kStamp, "1", "A", "", "", "", "", "", "", "", "4"}, support::dot("A", 4, kBlank)},
        {"line", {kStamp, "2", "A", "", "", "B", "", "", "", "", "-3"}, support::line("A", "B", -3, kBlank)},
        {"triangle", {kStamp, "3", "a", "", "", "b", "", "", "c", "", ""}, support::triangle("a", "b", "c")},
    };
    for (const auto& c : cases) {
        // Works on a copy because reading pads the cells, and the cases are constant.
        RowCells cells = c.cells;
        r_object rec;
        row_to_object(cells, rec, kRussian);
        r_object expected = c.expected;
        // The builder calls take no time, so the stamp's value is filled in before whole records
        // are compared.
        expected.time = kStampValue;
        EXPECT_EQ(rec, expected) << c.desc;
    }
}

TEST(RecordRows, EveryKindShowsAndReadsBackTheSameRecord) {
    r_object point = support::label(QStringLiteral("Яб  zz"), -32768, 32767, 5, 12, QStringLiteral("лако"));
    point.time = kStampValue;
    point.padding = {9, 8, 7, 6};
    r_object line = point;
    line.kind = kLine;
    line.x1 = pair_code(QStringLiteral("Яб"));
    line.time = kMarch5;
    r_object triangle = line;
    triangle.kind = kTriangle;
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
    // Day 0 is 1899-12-30, and at midnight the text has no time part.
    EXPECT_EQ(cells[0], QStringLiteral("30.12.1899"));
    // Adding 32768 to code 0 gives 0 + 256 * 128: a first byte of 0 and a second of 0x80, which is
    // U+0402 in Windows-1251. A zero code is therefore not a blank name, whose code is -24544.
    EXPECT_EQ(cells[5], QString(QChar(0)) + QChar(0x0402));
}

// A row shown from a record and left unedited is made without its texts: that must
// give what reading its texts gives, for every value of every field and every way a
// kind reads its fields.
TEST(RecordRows, AnUneditedShownRowMakesWhatItsTextsMake) {
    for (const std::int16_t kind :
         {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}, std::int16_t{3}, std::int16_t{-7}, std::int16_t{32767}}) {
        for (int v = -32768; v <= 32767; ++v) {
            r_object shown;
            shown.time = kStampValue;
            shown.kind = kind;
            const auto code = static_cast<std::int16_t>(v);
            const auto other = static_cast<std::int16_t>(-1 - v);
            shown.x1 = shown.y2 = shown.z3 = code;
            shown.y1 = shown.z2 = shown.x3 = other;
            shown.z1 = shown.x2 = shown.y3 = static_cast<std::int16_t>(v ^ 0x5A5A);
            shown.padding = {1, 2, 3, 4};

            r_object by_text;
            by_text.padding = {9, 9, 9, 9};
            r_object by_record = by_text;
            RowCells cells = object_to_row(shown, kRussian);
            row_to_object(cells, by_text, kRussian, shown.time);
            object_from_shown_row(shown, by_record);
            ASSERT_EQ(by_record, by_text) << "kind " << kind << ", value " << v;
            ASSERT_EQ(by_record.padding, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
        }
    }
}
