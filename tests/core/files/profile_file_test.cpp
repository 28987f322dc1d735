/*
 * Checks how a viewer's profile is kept: its factor as a ten-byte extended number, the profile as
 * an 80-byte record, the factor as text, and the list of profiles in users.set. The tests build on
 * each other in that order: `ext` spells out the ten bytes by hand, `record` places them among the
 * other fields, and `profile` makes the same user through the setters, so encoder and decoder are
 * compared with bytes they did not produce. The file tests then use `encode_user` to compose
 * expected contents, relying on the record tests before them. Failures are checked as well as
 * results: refused text must leave the factor unchanged, and a failed save must leave the old
 * file.
 */
#include "core/files/profile_file.h"
#include "core/base/errors.h"
#include "core/base/extended_float.h"
#include "core/base/safe_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/file_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace derovar;

namespace {

using support::PrintTo;

// Ten bytes from the 64-bit significand and the 16-bit sign and exponent.
Extended ext(std::uint64_t significand, std::uint16_t sign_exponent) {
    Extended e{};
    // Low byte first, whatever the byte order of the machine. For -2.25 the significand
    // 0x9000000000000000 is binary 1.001, or 1.125, and 0xC000 is the sign bit plus exponent
    // 0x4000, one above the bias 0x3FFF: -(1.125 * 2).
    for (int i = 0; i < 8; ++i) e[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    e[8] = static_cast<std::uint8_t>(sign_exponent & 0xFF);
    e[9] = static_cast<std::uint8_t>(sign_exponent >> 8);
    return e;
}

// ---- the 80-bit codec -------------------------------------------------------------

struct ExactCase {
    const char* desc;
    double value;
    Extended bytes;
};

class ExtendedExact : public testing::TestWithParam<ExactCase> {};

// Both directions can be exact because a double's 53 significant bits fit into the 64 of the
// extended format, whose low 11 bits are then zero.
TEST_P(ExtendedExact, EncodesAndDecodes) {
    const auto& c = GetParam();
    EXPECT_EQ(double_to_extended(c.value), c.bytes);
    const double back = extended_to_double(c.bytes);
    EXPECT_EQ(back, c.value);
    // Zero and negative zero compare equal, so the line above would not notice a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
}

// The integer bit is stored, unlike in a double, so each nonzero value here has the top bit of its
// significand set. Infinity has it too, with exponent 0x7FFF and nothing below it.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedExact,
    testing::Values(ExactCase{"zero", 0.0, ext(0, 0)}, ExactCase{"negative_zero", -0.0, ext(0, 0x8000)},
                    ExactCase{"one", 1.0, ext(0x8000000000000000, 0x3FFF)},
                    ExactCase{"half", 0.5, ext(0x8000000000000000, 0x3FFE)},
                    ExactCase{"minus_2_25", -2.25, ext(0x9000000000000000, 0xC000)},
                    ExactCase{"1e300", 1e300, ext(0xBF21E44003ACE000, 0x43E3)},
                    ExactCase{"third", 1.0 / 3.0, ext(0xAAAAAAAAAAAAA800, 0x3FFD)},
                    ExactCase{"largest_double", std::numeric_limits<double>::max(), ext(0xFFFFFFFFFFFFF800, 0x43FE)},
                    // 2^-1074 is normal in the wider range: integer bit set, exponent 16383-1074.
                    ExactCase{"smallest_denormal", std::numeric_limits<double>::denorm_min(),
                              ext(0x8000000000000000, 16383 - 1074)},
                    ExactCase{"infinity", std::numeric_limits<double>::infinity(), ext(0x8000000000000000, 0x7FFF)},
                    ExactCase{"minus_infinity", -std::numeric_limits<double>::infinity(),
                              ext(0x8000000000000000, 0xFFFF)}),
    support::case_name);

// One direction only: these bytes are too precise or too large or small for a double, or are not
// in the form the encoder gives, so encoding the result need not return them.
struct RoundCase {
    const char* desc;
    Extended bytes;
    double expected;
};

class ExtendedToDouble : public testing::TestWithParam<RoundCase> {};

TEST_P(ExtendedToDouble, RoundsToNearestEven) {
    const auto& c = GetParam();
    EXPECT_EQ(extended_to_double(c.bytes), c.expected);
}

// Going from 64 to 53 bits drops the low 11, so 0x400 is exactly half a step and 0x800 a whole
// one. Ending in 0x400, the value lies midway between 1 and the next double and goes to the even
// 1; ending in 0xC00 it is 1.5 steps and goes to 2. Denormals have fewer bits left: 0xA0... with
// exponent -1073 is 2.5 times the smallest denormal and becomes 2 times.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedToDouble,
    testing::Values(RoundCase{"tenth_with_all_64_bits", ext(0xCCCCCCCCCCCCCCCD, 0x3FFB), 0.1},
                    RoundCase{"just_above_one_rounds_down", ext(0x8000000000000001, 0x3FFF), 1.0},
                    RoundCase{"tie_rounds_to_even_down", ext(0x8000000000000400, 0x3FFF), 1.0},
                    RoundCase{"tie_rounds_to_even_up", ext(0x8000000000000C00, 0x3FFF), 1.0 + 2 * std::ldexp(1.0, -52)},
                    RoundCase{"carry_into_next_power", ext(0xFFFFFFFFFFFFFC00, 0x3FFF), 2.0},
                    RoundCase{"beyond_double_is_infinite", ext(0x8000000000000000, 0x43FF),
                              std::numeric_limits<double>::infinity()},
                    RoundCase{"rounding_up_to_infinity", ext(0xFFFFFFFFFFFFFC00, 0x43FE),
                              std::numeric_limits<double>::infinity()},
                    RoundCase{"far_below_double_is_zero", ext(0x8000000000000000, 1), 0.0},
                    RoundCase{"half_the_smallest_denormal_ties_to_zero", ext(0x8000000000000000, 16383 - 1075), 0.0},
                    RoundCase{"above_half_the_smallest_denormal", ext(0x8000000000000001, 16383 - 1075),
                              std::numeric_limits<double>::denorm_min()},
                    RoundCase{"denormal_tie_rounds_to_even", ext(0xA000000000000000, 16383 - 1073),
                              2 * std::numeric_limits<double>::denorm_min()},
                    RoundCase{"unnormal_reads_by_its_bits", ext(0x4000000000000000, 0x3FFF), 0.5}),
    support::case_name);

// NaN is unequal even to itself, so these cases cannot stand in the tables, which compare with
// EXPECT_EQ.
TEST(ExtendedCodec, NanStaysNan) {
    EXPECT_TRUE(std::isnan(extended_to_double(double_to_extended(std::numeric_limits<double>::quiet_NaN()))));
    // The exponent of infinity, but with a bit set below the integer bit, which makes it a NaN.
    EXPECT_TRUE(std::isnan(extended_to_double(ext(0xC000000000000000, 0x7FFF))));
}

// ---- the 80-byte record -------------------------------------------------------------

r_user profile(std::int32_t vert, std::uint32_t screen, std::int32_t eye, const QString& name, double factor) {
    // Goes through the setters, so the name is converted and the factor widened from a double by
    // the code under test, not by the test.
    r_user u;
    u.vert_offset = vert;
    u.screen_distance = screen;
    u.eye_distance = eye;
    set_owner_name(u, name);
    set_persp_factor(u, factor);
    return u;
}

using Record = std::array<std::uint8_t, kUserRecordSize>;

// The expected bytes, laid out without the encoder: three 32-bit numbers at 0, 4 and 8, the name's
// length at 12, its characters from 13, and the factor at 64 to 73. Byte 63 and bytes 74 to 79
// stay zero. Negative numbers are passed as their two's complement, so -4 is 0xFFFFFFFC.
Record record(std::uint32_t vert, std::uint32_t screen, std::uint32_t eye, const std::string& name_cp1251,
              const Extended& factor) {
    Record r{};
    for (int i = 0; i < 4; ++i) {
        r[0 + i] = static_cast<std::uint8_t>(vert >> (8 * i));
        r[4 + i] = static_cast<std::uint8_t>(screen >> (8 * i));
        r[8 + i] = static_cast<std::uint8_t>(eye >> (8 * i));
    }
    r[12] = static_cast<std::uint8_t>(name_cp1251.size());
    // The length is not checked here: the name must already be in CP1251 and have at most 50
    // bytes, or it runs past the name field, which ends at byte 62.
    std::memcpy(r.data() + 13, name_cp1251.data(), name_cp1251.size());
    std::memcpy(r.data() + 64, factor.data(), 10);
    return r;
}

// One user in both forms; the test converts each into the other.
struct RecordCase {
    const char* desc;
    r_user user;
    Record bytes;
};

class UserRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(UserRecord, EncodesDecodesAndRoundTrips) {
    const auto& c = GetParam();
    Record out{};
    encode_user(c.user, out.data());
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(decode_user(c.bytes.data()), c.user);
    // Encoding what was decoded must give the same 80 bytes, so decoding loses nothing that the
    // comparison of two users might overlook.
    encode_user(decode_user(c.bytes.data()), out.data());
    EXPECT_EQ(out, c.bytes);
}

// CP1251 takes one byte a letter, so these fill the name field to its last byte.
const std::string kFiftyCyrillic = std::string(25, '\xC0') + std::string(25, '\xFF');  // "А"x25 + "я"x25

INSTANTIATE_TEST_SUITE_P(
    Table, UserRecord,
    testing::Values(RecordCase{"all_zero", r_user{}, Record{}},
                    RecordCase{"factor_one_latin_name", profile(3, 60, 6, QStringLiteral("Ann"), 1.0),
                               record(3, 60, 6, "Ann", ext(0x8000000000000000, 0x3FFF))},
                    RecordCase{"factor_half_negative_offset", profile(-4, 55, 7, QStringLiteral("Пётр"), 0.5),
                               record(0xFFFFFFFC, 55, 7, "\xCF\xB8\xF2\xF0", ext(0x8000000000000000, 0x3FFE))},
                    RecordCase{"factor_minus_2_25_screen_from_negative_entry",
                               profile(0, static_cast<std::uint32_t>(-5), -1, QStringLiteral("x"), -2.25),
                               record(0, 0xFFFFFFFB, 0xFFFFFFFF, "x", ext(0x9000000000000000, 0xC000))},
                    RecordCase{"factor_1e300", profile(1, 2, 3, QStringLiteral("big"), 1e300),
                               record(1, 2, 3, "big", ext(0xBF21E44003ACE000, 0x43E3))},
                    RecordCase{"factor_zero_fifty_cyrillic",
                               profile(0, 70, 6, QString(25, QChar(0x0410)) + QString(25, QChar(0x044F)), 0.0),
                               record(0, 70, 6, kFiftyCyrillic, ext(0, 0))}),
    support::case_name);

TEST(UserRecordFields, UninterpretedBytesSurviveAndNamesCutAtFifty) {
    Record r = record(1, 2, 3, "ab", ext(0xCCCCCCCCCCCCCCCD, 0x3FFB));  // 0.1 with all 64 bits
    // The name "ab" occupies bytes 13 and 14, so everything from 15 on lies outside its length and
    // has to be carried along unread.
    for (int i = 15; i < 63; ++i) r[i] = static_cast<std::uint8_t>(i);  // an old longer name's tail
    r[63] = 0xAA;
    for (int i = 74; i < 80; ++i) r[i] = 0x55;
    r_user u = decode_user(r.data());
    EXPECT_EQ(owner_name(u), QStringLiteral("ab"));
    // The L matters: 0.1 as a double has only 53 bits and would differ from the 64-bit value in
    // the record.
    EXPECT_EQ(persp_factor_value(u), 0.1L);
    Record out{};
    encode_user(u, out.data());
    EXPECT_EQ(out, r);

    // A longer name is cut to 50 characters; a shorter one leaves the tail bytes.
    set_owner_name(u, QString(60, QChar(0x0416)));
    EXPECT_EQ(u.owner_length, 50);
    EXPECT_EQ(owner_name(u), QString(50, QChar(0x0416)));
    set_owner_name(u, QStringLiteral("Q"));
    EXPECT_EQ(owner_name(u), QStringLiteral("Q"));
    EXPECT_EQ(u.owner_bytes[1], 0xC6);  // 'Ж' from the longer name
}

// The length byte can say up to 255 although the field holds 50. Decoding limits it to 50, and
// encoding then writes 50, so this byte, unlike the unused ones, does not survive a round trip.
TEST(UserRecordFields, OverlongLengthByteReadsFiftyBytesOnly) {
    Record r = record(0, 0, 0, kFiftyCyrillic, ext(0, 0));
    r[12] = 200;
    const r_user u = decode_user(r.data());
    EXPECT_EQ(u.owner_length, 50);
    EXPECT_EQ(owner_name(u), QString(25, QChar(0x0410)) + QString(25, QChar(0x044F)));
    Record out{};
    encode_user(u, out.data());
    EXPECT_EQ(out[12], 50);
}

// ---- the factor as the window shows and stores it ----------------------------------

TEST(PerspFactorText, ZeroShowsOneAndIsStoredAsOne) {
    r_user u;
    EXPECT_EQ(persp_factor_text(u, QLocale::c()), QStringLiteral("1"));
    // Here storing the text just as it was shown does change the factor: the stored zero becomes a
    // real 1.
    store_persp_factor_text(u, QStringLiteral("1"), QLocale::c());
    EXPECT_EQ(persp_factor_value(u), 1.0);
}

TEST(PerspFactorText, UneditedTextKeepsAllTenBytes) {
    r_user u;
    u.persp_factor = ext(0xCCCCCCCCCCCCCCCD, 0x3FFB);
    const QString shown = persp_factor_text(u, QLocale::c());
    EXPECT_EQ(shown, QStringLiteral("0.1"));
    // The text equals what the window would show for the current factor, so this counts as
    // unedited; the 0.25 below differs and replaces the value.
    store_persp_factor_text(u, shown, QLocale::c());
    EXPECT_EQ(u.persp_factor, ext(0xCCCCCCCCCCCCCCCD, 0x3FFB));
    store_persp_factor_text(u, QStringLiteral("0.25"), QLocale::c());
    EXPECT_EQ(persp_factor_value(u), 0.25);
}

TEST(PerspFactorText, TypedTextIsStoredAsTheNearestExtendedValue) {
    r_user u;
    store_persp_factor_text(u, QStringLiteral("0.1"), QLocale::c());
    EXPECT_EQ(u.persp_factor, ext(0xCCCCCCCCCCCCCCCD, 0x3FFB));  // not the widened double ...CCD000
    // The locale decides the decimal sign, here a comma.
    store_persp_factor_text(u, QStringLiteral("0,7"), QLocale(QLocale::German));
    EXPECT_EQ(u.persp_factor, ext(0xB333333333333333, 0x3FFE));
}

// Factors beyond a double's range are kept as typed: the render reads all ten bytes,
// the window shows them in the same 15-digit format, and showing and storing an
// unedited field again changes nothing.
TEST(PerspFactorText, FactorsBeyondADoubleAreShownAndKept) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The third case lies below the smallest normal extended number, about 3.4e-4932, where fewer
    // significant bits remain. The nearest value that can be stored therefore already differs from
    // 1e-4940 within the 15 digits shown.
    for (const Case c :
         {Case{"1e4000", "1E4000"}, Case{"-2.5e-400", "-2.5E-400"}, Case{"1e-4940", "9.99999999996053E-4941"}}) {
        r_user u;
        store_persp_factor_text(u, QString::fromUtf8(c.typed), QLocale::c());
        const Extended stored = u.persp_factor;
        // Through a double the two tiny factors would have become zero.
        EXPECT_NE(persp_factor_value(u), 0) << c.typed;
        EXPECT_EQ(persp_factor_text(u, QLocale::c()), QString::fromUtf8(c.shown)) << c.typed;
        store_persp_factor_text(u, persp_factor_text(u, QLocale::c()), QLocale::c());
        EXPECT_EQ(u.persp_factor, stored) << c.typed;
    }
    r_user u;
    // Too small is not an error: the factor becomes zero, which is then shown as 1. Too large is
    // refused, as the 1e5000 in the next test shows.
    store_persp_factor_text(u, QStringLiteral("1e-5000"), QLocale::c());  // below every extended number
    EXPECT_EQ(persp_factor_value(u), 0);
    EXPECT_EQ(persp_factor_text(u, QLocale::c()), QStringLiteral("1"));
}

TEST(PerspFactorText, BadTextThrowsAndLeavesTheFactor) {
    r_user u;
    set_persp_factor(u, 2.0);
    try {
        // In German the dot separates thousands and the comma decimals, so this is not a number.
        store_persp_factor_text(u, QStringLiteral("1.5"), QLocale(QLocale::German));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'1.5' is not a valid floating point value");
    }
    EXPECT_EQ(persp_factor_value(u), 2.0);
    EXPECT_THROW(store_persp_factor_text(u, QStringLiteral("1e5000"), QLocale::c()), Error);  // beyond the range
    EXPECT_EQ(persp_factor_value(u), 2.0);
    // Spaces around the number are accepted.
    store_persp_factor_text(u, QStringLiteral(" 1,5 "), QLocale(QLocale::German));
    EXPECT_EQ(persp_factor_value(u), 1.5);
}

// A NaN or an infinity reaches a profile only from a file: it is refused as the same
// text typed would be, also when the window stores the field it showed unedited.
TEST(PerspFactorText, StoredNaNsAndInfinitiesAreRefusedAsTypedOnes) {
    struct Case {
        Extended bytes;
        const char* shown;
    };
    for (const Case& c : {Case{ext(0xC000000000000000, 0x7FFF), "NAN"}, Case{ext(0x8000000000000000, 0x7FFF), "INF"},
                          Case{ext(0x8000000000000000, 0xFFFF), "-INF"}}) {
        r_user u;
        u.persp_factor = c.bytes;
        const std::string refused = "'" + std::string(c.shown) + "' is not a valid floating point value";
        // The message quotes the factor as the window would show it, so checking the stored bytes
        // and storing the shown text must fail with the same words.
        EXPECT_EQ(error_text([&] { check_persp_factor(u); }), refused);
        EXPECT_EQ(error_text([&] { store_persp_factor_text(u, persp_factor_text(u, QLocale::c()), QLocale::c()); }),
                  refused);
    }
    // The edges of what is accepted: zero, the largest finite number, and the negative number
    // nearest to zero, which has only its lowest bit set.
    for (const Extended finite : {Extended{}, ext(0xFFFFFFFFFFFFFFFF, 0x7FFE), ext(0x1, 0x8000)}) {
        r_user u;
        u.persp_factor = finite;
        EXPECT_EQ(error_text([&] { check_persp_factor(u); }), "no error");
    }
}

// ---- users.set ------------------------------------------------------------------

class UsersFile : public testing::Test {
protected:
    // Each test gets its own fixture and so a new, empty folder; users.set does not exist until
    // the test writes it.
    std::string path() const { return dir.filePath(QStringLiteral("users.set")).toStdString(); }
    // Puts raw bytes in place without `save_users`, for contents it would not produce, such as
    // half a record.
    void write(const Bytes& b) const { write_file_atomically(path(), b); }
    QTemporaryDir dir;
};

TEST_F(UsersFile, BlankProfilesBecomeZeroRecordsAndTrailingOnesAreDropped) {
    const r_user a = profile(1, 60, 6, QStringLiteral("Анна"), 0.5);
    const r_user c = profile(3, 80, 7, QStringLiteral("Вера"), 1.25);
    r_user b = profile(2, 70, 5, QStringLiteral("Борис"), 2.0);
    blank_profile(b);

    // Three records of 80 bytes. Only the first and the third are filled in, so bytes 80 to 159
    // stay zero where the blanked profile stands; it must keep its place, or the one after it
    // would change its index.
    Bytes expected(240, 0);
    encode_user(a, expected.data());
    encode_user(c, expected.data() + 160);
    save_users({a, b, c}, path());
    EXPECT_EQ(read_file(path()), expected);
    const auto back = load_users(path());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], a);
    EXPECT_TRUE(is_blank(back[1]));
    // Stricter than being blank: nothing of the old name or numbers may be left.
    EXPECT_EQ(back[1], r_user{});
    EXPECT_EQ(back[2], c);

    // Blank at the end, the same profile is not written: 160 bytes remain. With nothing but blank
    // profiles the file is empty, and that loads as an empty list, not as an error.
    save_users({a, c, b}, path());
    EXPECT_EQ(read_file(path()).size(), 160u);
    save_users({b}, path());
    EXPECT_TRUE(read_file(path()).empty());
    EXPECT_TRUE(load_users(path()).empty());
}

TEST_F(UsersFile, FileOfAnOddLengthKeepsCompleteRecordsAndAPartialOne) {
    Bytes bytes(81, 0);
    encode_user(profile(1, 2, 3, QStringLiteral("abc"), 1.0), bytes.data());
    bytes[80] = 9;  // first byte of vert_offset of a second record
    write(bytes);
    // Three entries beforehand, so that the two found afterwards show the old list was replaced
    // although the load failed.
    std::vector<r_user> users{r_user{}, r_user{}, r_user{}};
    try {
        load_users(users, path());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(owner_name(users[0]), QStringLiteral("abc"));
    // Only the lowest byte of the number was in the file; the missing ones count as zero.
    EXPECT_EQ(users[1].vert_offset, 9);
    // This form returns the list, so when it throws the caller gets none of the records read; the
    // form above leaves them in its argument.
    EXPECT_THROW(load_users(path()), Error);
}

TEST_F(UsersFile, MissingFileIsFileNotFound) {
    try {
        load_users(path());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(UsersFile, FailedSaveKeepsTheOldFile) {
    const r_user a = profile(1, 60, 6, QStringLiteral("a"), 1.0);
    save_users({a}, path());
    const Bytes before = read_file(path());
    {
        // One record of 80 bytes would fit, but the three need 240, so the write fails.
        FileSizeLimit limit(100);
        try {
            save_users({a, a, a}, path());
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "File too large");
        }
    }
    EXPECT_EQ(read_file(path()), before);
}

// The first argument is the number of users, the second the wanted index, which is brought into 0
// to count - 1: of 3 users, 5 becomes 2 and -1 becomes 0. An empty list also gives 0, so the
// result alone does not prove that there is such an entry.
TEST(UserIndex, BroughtIntoTheList) {
    EXPECT_EQ(valid_user_index(0, 5), 0);
    EXPECT_EQ(valid_user_index(3, 5), 2);
    EXPECT_EQ(valid_user_index(3, 1), 1);
    EXPECT_EQ(valid_user_index(3, -1), 0);
}

}  // namespace
