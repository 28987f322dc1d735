/*
 * Checks the merge of two depth pictures into an anaglyph and one depth map. A table fixes the
 * rule for a single pixel pair; that rule then serves as the reference for the whole-picture
 * merge, which must give equal rasters from the same input. A last test covers the plain merge,
 * which only combines colours. The pixel merge overwrites its two inputs, so each comparison works
 * on its own copies.
 */
#include "core/stereo/depth_merge.h"
#include "support/cases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

struct MergeCase {
    std::string desc;
    // l and r are the codes put in before the merge. The next three are the colours expected after
    // it, because merge_pixel recolours both inputs as well.
    std::uint32_t l, r;
    std::uint32_t anaglyph, left, right;
    std::int32_t depth;  // -1: the depth map keeps what it had
};

class MergeRule : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRule, WritesAnaglyphStereoAndDepth) {
    const MergeCase& c = GetParam();
    // Anaglyph and depth start from values that are no case's result, so a skipped write can't
    // pass for a right one.
    Raster left(1, 1, c.l), right(1, 1, c.r), anaglyph(1, 1, 0x123456), depth(1, 1, 0x654321);
    merge_pixel(left, right, anaglyph, depth, 0, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(anaglyph.pixel(0, 0)), c.anaglyph);
    EXPECT_EQ(static_cast<std::uint32_t>(left.pixel(0, 0)), c.left);
    EXPECT_EQ(static_cast<std::uint32_t>(right.pixel(0, 0)), c.right);
    EXPECT_EQ(depth.pixel(0, 0), c.depth < 0 ? 0x654321 : c.depth);
}

// Codes at most 1 apart count as one surface, which gives black and the right picture's depth:
// 2381 with 2380 stores 2380, 2380 with 2381 stores 2381.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    testing::Values(MergeCase{"both_white", kWhite, kWhite, kWhite, kWhite, kWhite, -1},
                    MergeCase{"equal_codes_black", 2380, 2380, kBlack, kBlack, kBlack, 2380},
                    MergeCase{"left_one_farther_is_same_surface", 2381, 2380, kBlack, kBlack, kBlack, 2380},
                    MergeCase{"right_one_farther_is_same_surface", 2380, 2381, kBlack, kBlack, kBlack, 2381},
                    MergeCase{"right_nearer_red", 2390, 2380, kRed, kBlack, kBlack, 2380},
                    MergeCase{"right_only_red_left_stays_white", kWhite, 2380, kRed, kWhite, kBlack, 2380},
                    MergeCase{"left_nearer_aqua", 2330, 2340, kAqua, kBlack, kBlack, 2330},
                    MergeCase{"left_only_aqua_right_stays_white", 2330, kWhite, kAqua, kBlack, kWhite, 2330},
                    MergeCase{"white_minus_one_counts_as_same", 0xFFFFFE, kWhite, kBlack, kBlack, kBlack,
                              static_cast<std::int32_t>(kWhite)}),
    support::case_name);

// The banded fast path gives exactly the pixel-by-pixel result, for the default
// glasses and others, and reports every column once, in order.
TEST(MergePictures, EqualsPixelByPixelMergeAndReportsEveryColumn) {
    for (const WornGlasses glasses : {WornGlasses{}, WornGlasses{Glasses::GreenMagenta, true}}) {
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> pick(0, 5);
        // White is listed twice, so about a third of the pixels are empty. 100, 101 and 102 give
        // pairs equal, one apart and two apart.
        const std::uint32_t values[6] = {kWhite, kWhite, 100, 101, 102, 150};
        const int w = 600, h = 7;
        Raster left(w, h), right(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                left.set_pixel(x, y, values[pick(rng)]);
                right.set_pixel(x, y, values[pick(rng)]);
            }
        // a1 starts without a size, so merge_pictures has to give it one. d1 and d2 start alike
        // because pixels white in both pictures keep their old depth.
        Raster l1 = left, r1 = right, a1, d1(w, h);
        std::vector<int> columns;
        merge_pictures(
            l1, r1, a1, d1, [&](int x) { columns.push_back(x); }, glasses);

        Raster l2 = left, r2 = right, a2(w, h), d2(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) merge_pixel(l2, r2, a2, d2, x, y, glasses);
        EXPECT_EQ(a1, a2);
        EXPECT_EQ(d1, d2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(r1, r2);
        // The size is asserted first, so the loop below can't index past the end.
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) ASSERT_EQ(columns[static_cast<std::size_t>(x)], x);
    }
}

TEST(CombinePlain, RedFromLeftGreenBlueFromRight) {
    Raster left(4, 1), right(4, 1);
    // Pixels not set are white. Black on the left takes away red and leaves aqua; black on the
    // right takes away green and blue and leaves red.
    left.set_pixel(1, 0, kBlack);
    right.set_pixel(2, 0, kBlack);
    left.set_pixel(3, 0, kBlack);
    right.set_pixel(3, 0, kBlack);
    const Raster a = combine_plain(left, right);
    EXPECT_EQ(static_cast<std::uint32_t>(a.pixel(0, 0)), kWhite);
    EXPECT_EQ(static_cast<std::uint32_t>(a.pixel(1, 0)), kAqua);
    EXPECT_EQ(static_cast<std::uint32_t>(a.pixel(2, 0)), kRed);
    EXPECT_EQ(static_cast<std::uint32_t>(a.pixel(3, 0)), kBlack);
}

}  // namespace
