/*
 * Checks how a picture stores, resizes, fills, inverts, copies and converts its pixels, against
 * small pictures worked out by hand. numbered() supplies pictures with a different value in each
 * pixel, so a wrong coordinate shows up as a wrong value. Rectangle clipping and the raster
 * operations run from tables of cases, with one test body per table. The tests build their own
 * pictures, and no state passes from one to another.
 */
#include "core/raster/raster.h"
#include "support/cases.h"

#include <gtest/gtest.h>

#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

// A 4x3 picture whose pixel (x, y) holds 0x100 * y + x + 1, so every value is distinct.
Raster numbered(int w = 4, int h = 3) {
    // In the default size, pixel (3, 1) holds 0x100 + 3 + 1 = 0x104 and the largest value is
    // 0x204. No pixel therefore equals the 0xABCDEF used for fills, which the counts of changed
    // pixels rely on.
    Raster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.set_pixel(x, y, static_cast<std::uint32_t>(0x100 * y + x + 1));
    return r;
}

TEST(Raster, PixelsAreExactIntegersAndOutsideReadsMinusOne) {
    Raster r(3, 2, kBlack);
    r.set_pixel(0, 0, 0x123456);
    r.set_pixel(2, 1, 0xFFABCDEF);  // only 24 bits are kept
    EXPECT_EQ(r.pixel(0, 0), 0x123456);
    EXPECT_EQ(r.pixel(2, 1), 0xABCDEF);
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {1000000, 1000000}}) {
        EXPECT_EQ(r.pixel(x, y), -1) << x << "," << y;
        r.set_pixel(x, y, 7);  // does nothing
    }
    EXPECT_EQ(r.pixel(1, 0), 0);
    EXPECT_EQ(Raster().pixel(0, 0), -1);
}

TEST(Raster, ResizeKeepsOverlapAndMakesNewPixelsWhite) {
    // The picture gains a column and loses a row at once, so kept pixels must be found by their
    // coordinates and not by their position in the old storage: (3, 1) still reads 0x104.
    Raster r = numbered();
    r.resize(5, 2);
    EXPECT_EQ(r.width(), 5);
    EXPECT_EQ(r.height(), 2);
    EXPECT_EQ(r.pixel(3, 1), 0x104);
    EXPECT_EQ(r.pixel(4, 0), static_cast<std::int32_t>(kWhite));
    r.resize(-3, 7);
    EXPECT_TRUE(r.empty());
}

struct RectCase {
    std::string desc;
    Rect rect;
    int changed;  // number of pixels the fill may touch in a 4x3 picture
};

class FillClip : public testing::TestWithParam<RectCase> {};

TEST_P(FillClip, FillAndInvertTouchOnlyThePartInsideThePicture) {
    const RectCase& c = GetParam();
    Raster filled = numbered();
    filled.fill_rect(c.rect, 0xABCDEF);
    Raster inverted = numbered();
    inverted.invert_rect(c.rect);
    const Raster orig = numbered();
    int n_fill = 0, n_inv = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Left and top belong to the rectangle, right and bottom do not. A rectangle with left
            // 3 and right 1 contains no x at all, so it must change nothing.
            const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
            EXPECT_EQ(filled.pixel(x, y), inside ? 0xABCDEF : orig.pixel(x, y));
            EXPECT_EQ(inverted.pixel(x, y), inside ? (~orig.pixel(x, y) & 0xFFFFFF) : orig.pixel(x, y));
            n_fill += filled.pixel(x, y) != orig.pixel(x, y);
            n_inv += inverted.pixel(x, y) != orig.pixel(x, y);
        }
    // Counting differences works because a value never equals its own complement, and no numbered
    // pixel holds the fill value.
    EXPECT_EQ(n_fill, c.changed);
    EXPECT_EQ(n_inv, c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, FillClip,
    testing::Values(RectCase{"inside", {1, 1, 3, 2}, 2}, RectCase{"whole", {0, 0, 4, 3}, 12},
                    RectCase{"over_left", {-5, 0, 1, 3}, 3}, RectCase{"over_top", {0, -2, 4, 1}, 4},
                    RectCase{"over_right", {3, 0, 99, 3}, 3}, RectCase{"over_bottom", {0, 2, 4, 50}, 4},
                    RectCase{"all_around", {-9, -9, 99, 99}, 12}, RectCase{"outside", {4, 0, 9, 3}, 0},
                    RectCase{"inverted_rect", {3, 2, 1, 0}, 0}),
    support::case_name);

struct RopCase {
    std::string desc;
    Rop rop;
    std::uint32_t expected;  // for s = 0x0F0F33, d = 0x00FF0F
};

class RopTest : public testing::TestWithParam<RopCase> {};

TEST_P(RopTest, CombinesSourceAndTargetMaskedTo24Bits) {
    Raster src(2, 2, 0x0F0F33), dst(2, 2, 0x00FF0F);
    copy_rect(dst, {0, 0, 1, 2}, src, {1, 0, 2, 2}, GetParam().rop);
    EXPECT_EQ(dst.pixel(0, 0), static_cast<std::int32_t>(GetParam().expected));
    EXPECT_EQ(dst.pixel(0, 1), static_cast<std::int32_t>(GetParam().expected));
    EXPECT_EQ(dst.pixel(1, 0), 0x00FF0F);  // outside the target rectangle
}

// not_src_or_dst is the complement of the whole union: s | d is 0x0FFF3F, so the result is
// 0xF000C0. Complementing s alone before the union would give 0xF0FFCF.
INSTANTIATE_TEST_SUITE_P(Rules, RopTest,
                         testing::Values(RopCase{"copy", Rop::Copy, 0x0F0F33}, RopCase{"and", Rop::And, 0x000F03},
                                         RopCase{"or", Rop::Or, 0x0FFF3F}, RopCase{"not_src", Rop::NotSrc, 0xF0F0CC},
                                         RopCase{"not_src_or_dst", Rop::NotSrcOrDst, 0xF000C0}),
                         support::case_name);

TEST(CopyRect, ClipsAtEveryEdgeOfTargetAndSource) {
    const Raster src = numbered();
    // Target hangs over the left/top edge: the pixel mapped to (0,0) comes from (1,1).
    Raster dst(4, 3, kBlack);
    // Both rectangles are 4 by 3, so nothing is scaled and target (x, y) takes source (x + 1, y +
    // 1). Cutting the target must move the source start along with it.
    copy_rect(dst, {-1, -1, 3, 2}, src, {0, 0, 4, 3});
    EXPECT_EQ(dst.pixel(0, 0), src.pixel(1, 1));
    EXPECT_EQ(dst.pixel(2, 0), src.pixel(3, 1));
    EXPECT_EQ(dst.pixel(3, 0), 0);
    // Source rectangle hangs over the right/bottom edge: those target pixels keep their values.
    Raster dst2(4, 3, kBlack);
    copy_rect(dst2, {0, 0, 3, 3}, src, {2, 1, 5, 4});
    EXPECT_EQ(dst2.pixel(0, 0), src.pixel(2, 1));
    EXPECT_EQ(dst2.pixel(1, 1), src.pixel(3, 2));
    EXPECT_EQ(dst2.pixel(2, 0), 0);  // source column 4 is outside
    EXPECT_EQ(dst2.pixel(0, 2), 0);  // source row 3 is outside
}

TEST(CopyRect, ScalesByNearestNeighbourInEachDirection) {
    const Raster src = numbered(2, 2);  // 0x001 0x002 / 0x101 0x102
    Raster big(4, 6, kBlack);
    copy_rect(big, big.rect(), src, src.rect());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(big.pixel(x, y), src.pixel(x / 2, y / 3)) << x << "," << y;
    Raster small(2, 1, kBlack);
    // Each target pixel now stands for 2 columns and 6 rows of big. Rows 0 to 2 of big hold source
    // row 0, so the sample has to come from the upper half.
    copy_rect(small, small.rect(), big, big.rect());
    EXPECT_EQ(small.pixel(0, 0), src.pixel(0, 0));
    EXPECT_EQ(small.pixel(1, 0), src.pixel(1, 0));
}

TEST(Raster, QImageRoundTripKeepsEveryValue) {
    Raster r(3, 2);
    const std::uint32_t values[6] = {0x000000, 0xFFFFFF, 0x0000FF, 0xFFFF00, 0x012345, 0xFEDCBA};
    for (int i = 0; i < 6; ++i) r.set_pixel(i % 3, i / 3, values[i]);
    const QImage img = r.to_qimage();
    // qRgb puts red in the highest colour byte with an opaque alpha above it, while a Raster value
    // keeps red in the low byte, so the conversion exchanges red and blue.
    EXPECT_EQ(img.pixel(2, 0), qRgb(0xFF, 0x00, 0x00) | 0u);  // 0x0000FF is pure red
    EXPECT_EQ(img.pixel(1, 1), qRgb(0x45, 0x23, 0x01) | 0u);
    EXPECT_EQ(Raster::from_qimage(img), r);
    EXPECT_EQ(Raster::from_qimage(img.convertToFormat(QImage::Format_RGB888)), r);
    EXPECT_EQ(Raster::from_qimage(img.convertToFormat(QImage::Format_ARGB32)), r);
}

}  // namespace
