/*
 * Checks three operations on red-cyan pictures: joining a left and a right picture into one with
 * the right one shifted, splitting such a picture into two greys, and putting back the patch saved
 * from under a cursor. Expected pixels are worked out one at a time from simple formulas and
 * compared with what the library calls return. The formulas lean on Raster::pixel giving a
 * negative value outside the picture, which marks uncovered places. Red is the lowest byte of a
 * pixel, then green, then blue, so the masks 0xFF and 0xFFFF00 part the left eye from the right.
 */
#include "core/stereo/recompose.h"
#include "core/cursor/cursor_patch.h"
#include "support/cases.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

// The closed form, pixel by pixel, written from its definition.
std::int32_t expected_pixel(const Raster& l, const Raster& r, int dx, int dy, int x, int y) {
    const std::int32_t lv = l.pixel(x, y);
    // The right picture moves by (dx, dy) while the left stays, so its source is found by
    // subtracting: with a shift of (5, -3), the pixel (25, 12) comes from right (20, 15).
    const std::int32_t rv = r.pixel(x - dx, y - dy);
    // A place that a picture does not cover counts as white in that picture's channels, not as
    // black.
    const std::int32_t red = lv < 0 ? 0xFF : (lv & 0xFF);
    const std::int32_t cyan = rv < 0 ? 0xFFFF00 : (rv & 0xFFFF00);
    return red | cyan;
}

struct ShiftCase {
    std::string desc;
    // Sizes of the left picture, then of the right.
    int lw, lh, rw, rh;
    int dx, dy;
};

class Recompose : public testing::TestWithParam<ShiftCase> {};

TEST_P(Recompose, EveryPixelFollowsTheClosedForm) {
    const ShiftCase& c = GetParam();
    const Raster left = scattered(c.lw, c.lh, 1);
    const Raster right = scattered(c.rw, c.rh, 2);
    const Raster a = recompose(left, right, c.dx, c.dy);
    // The result takes the size of the right picture alone: a larger left one is cropped, and a
    // smaller one leaves red at 0xFF beyond its edges.
    ASSERT_EQ(a.width(), right.width());
    ASSERT_EQ(a.height(), right.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), expected_pixel(left, right, c.dx, c.dy, x, y)) << "at " << x << "," << y;
    for (std::uint32_t w : a.words()) ASSERT_EQ(w >> 24, 0xFFu);  // stays a valid opaque picture
}

// Fifteen shifts of equal 37 by 29 pictures, covering both signs and zero on each axis.
std::vector<ShiftCase> shift_cases() {
    // A minus sign reads as 'm': "dxm25_dy20".
    const auto signed_text = [](int v) { return std::string(v < 0 ? "m" : "").append(std::to_string(v < 0 ? -v : v)); };
    std::vector<ShiftCase> out;
    for (int dx : {-25, -1, 0, 1, 25})
        for (int dy : {-20, 0, 20})
            out.push_back({"dx" + signed_text(dx) + "_dy" + signed_text(dy), 37, 29, 37, 29, dx, dy});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Shifts, Recompose, testing::ValuesIn(shift_cases()), support::case_name);

// Sizes where the shift leaves no overlap, or where the two pictures differ. The huge shift still
// fits in an int when subtracted from coordinates up to 7, so the expected value is computed
// without overflow.
INSTANTIATE_TEST_SUITE_P(Sizes, Recompose,
                         testing::Values(ShiftCase{"narrower_than_dx", 10, 6, 10, 6, 25, 0},
                                         ShiftCase{"narrower_than_minus_dx", 10, 6, 10, 6, -25, 0},
                                         ShiftCase{"lower_than_dy", 30, 8, 30, 8, 3, -20},
                                         ShiftCase{"left_smaller", 12, 7, 20, 15, 2, -3},
                                         ShiftCase{"left_larger", 31, 22, 17, 9, -4, 5},
                                         ShiftCase{"left_wider_right_taller", 25, 5, 11, 14, 1, 1},
                                         ShiftCase{"left_empty", 0, 0, 9, 4, 0, 0},
                                         ShiftCase{"both_empty", 0, 0, 0, 0, 5, 5},
                                         ShiftCase{"huge_shift", 8, 8, 8, 8, 2000000000, -2000000000}),
                         support::case_name);

TEST(RecomposeBand, WhitePairGivesWhiteAndBlackPairGivesAqua) {
    for (const auto& [bg, band] : {std::pair{kWhite, kWhite}, std::pair{kBlack, kAqua}}) {
        Raster l(40, 30, bg);
        Raster r(40, 30, bg);
        l.set_pixel(20, 15, 0x123456);
        r.set_pixel(20, 15, 0x654321);
        const Raster a = recompose(l, r, 5, -3);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // With a shift of (5, -3) the 40 by 30 right picture covers columns from 5 and
                // rows up to 26. Elsewhere green and blue are full and red is the left
                // background's: 0xFF makes white, 0 makes aqua.
                const bool uncovered = x < 5 || y >= 27;
                if (uncovered) {
                    ASSERT_EQ(a.pixel(x, y), static_cast<std::int32_t>(band)) << x << "," << y;
                }
            }
        // The right mark has moved from (20, 15) to (25, 12), where the left picture has only
        // background to give the red.
        EXPECT_EQ(a.pixel(25, 12), static_cast<std::int32_t>((0x654321 & 0xFFFF00) | (bg & 0xFF)));
        // The left mark has not moved; of 0x123456 only the red byte 0x56 remains.
        EXPECT_EQ(a.pixel(20, 15) & 0xFF, 0x56);
    }
}

struct SplitCase {
    std::string desc;
    std::uint32_t pixel;
    std::uint32_t left_grey;
    std::uint32_t right_grey;
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesRedAsLeftGreyAndMeanOfGreenAndBlueAsRightGrey) {
    const SplitCase& c = GetParam();
    Raster p(3, 2, c.pixel);
    // Multiplying by 0x010101 copies the byte into all three channels: 30 becomes 0x1E1E1E.
    const auto grey = [](std::uint32_t v) { return static_cast<std::int32_t>(v * 0x010101u); };
    const Raster l = split_eye(p, Eye::Left);
    const Raster r = split_eye(p, Eye::Right);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(l.pixel(x, y), grey(c.left_grey));
            EXPECT_EQ(r.pixel(x, y), grey(c.right_grey));
        }
}

// The mean is an integer division: 21 and 40 give 30, 255 and 254 give 254.
INSTANTIATE_TEST_SUITE_P(Pixels, Split,
                         testing::Values(SplitCase{"red", kRed, 255, 0}, SplitCase{"aqua", kAqua, 0, 255},
                                         SplitCase{"white", kWhite, 255, 255}, SplitCase{"black", kBlack, 0, 0},
                                         SplitCase{"r10_g21_b40", 10 | 21 << 8 | 40 << 16, 10, 30},
                                         SplitCase{"odd_sum_rounds_down", 7 | 255 << 8 | 254 << 16, 7, 254}),
                         support::case_name);

TEST(SplitPicture, EveryPixelOfAWidePictureAndEveryColumnReportedInOrder) {
    const Raster p = scattered(53, 7, 3);  // several strips, the last one partial
    for (Eye eye : {Eye::Left, Eye::Right}) {
        std::vector<int> columns;
        const Raster g = split_eye(p, eye, [&](int x) { columns.push_back(x); });
        // Must stop the test here on a mismatch, since the loop below indexes 53 entries.
        ASSERT_EQ(columns.size(), 53u);
        for (int x = 0; x < 53; ++x) EXPECT_EQ(columns[static_cast<std::size_t>(x)], x);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 53; ++x) {
                const std::uint32_t v = static_cast<std::uint32_t>(p.pixel(x, y));
                // Blue needs no mask, because a pixel inside the picture has nothing above its 24
                // colour bits.
                const std::uint32_t grey = eye == Eye::Left ? (v & 0xFF) : (((v >> 8) & 0xFF) + (v >> 16)) / 2;
                ASSERT_EQ(g.pixel(x, y), static_cast<std::int32_t>(grey * 0x010101u));
            }
    }
}

// The round trip keeps red but not green and blue, which both become their mean: (10, 21, 40)
// comes back as (10, 30, 30).
TEST(SplitThenRecompose, AtHomeGivesRedAndMeanCyan) {
    const Raster p = scattered(20, 9, 4);
    const Raster a = recompose(split_eye(p, Eye::Left), split_eye(p, Eye::Right), 0, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(p.pixel(x, y));
            const std::uint32_t m = (((v >> 8) & 0xFF) + (v >> 16)) / 2;
            ASSERT_EQ(a.pixel(x, y), static_cast<std::int32_t>((v & 0xFF) | m << 8 | m << 16));
        }
}

struct PatchCase {
    std::string desc;
    int x, y;    // where the patch belongs
    int pw, ph;  // patch size
};

class RestoreUnderCursor : public testing::TestWithParam<PatchCase> {};

TEST_P(RestoreUnderCursor, PutsThePatchBackInsideThePictureOnly) {
    const PatchCase& c = GetParam();
    const Raster before = scattered(12, 9, 5);
    Raster a = before;
    ViewState v;
    v.under_cursor = scattered(c.pw, c.ph, 6);
    v.cursor_x = c.x;
    v.cursor_y = c.y;
    restore_under_cursor(a, v);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            // Picture coordinates are turned into patch coordinates; a negative result means the
            // patch does not reach this pixel, which must then be unchanged. For the 4 by 4 patch
            // at (-2, -1), picture pixel (0, 0) takes patch pixel (2, 1), and only columns 0 to 1
            // and rows 0 to 2 change.
            const std::int32_t patch = v.under_cursor.pixel(x - c.x, y - c.y);
            ASSERT_EQ(a.pixel(x, y), patch >= 0 ? patch : before.pixel(x, y)) << x << "," << y;
        }
    // Restoring changes the picture only: the cursor position and the saved patch stay in the view
    // state.
    EXPECT_EQ(v.cursor_x, c.x);
    EXPECT_EQ(v.under_cursor.width(), c.pw);
}

INSTANTIATE_TEST_SUITE_P(Places, RestoreUnderCursor,
                         testing::Values(PatchCase{"inside", 2, 3, 4, 3}, PatchCase{"over_right_bottom", 10, 7, 5, 5},
                                         PatchCase{"over_left_top", -2, -1, 4, 4}, PatchCase{"empty_patch", 1, 1, 0, 0},
                                         PatchCase{"outside", 40, 40, 3, 3}),
                         support::case_name);

}  // namespace
