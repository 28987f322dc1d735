#include "core/stereo/split.h"
#include "core/stereo/compose.h"
#include "support/cases.h"
#include "support/pictures.h"
#include "support/worn_glasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

using support::kAmberBlue;
using support::kBlueAmber;
using support::kCyanRed;
using support::kGreenMagenta;
using support::kMagentaGreen;
using support::kRedCyan;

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
    const auto grey = [](std::uint32_t v) { return static_cast<std::int32_t>(v * 0x010101u); };
    const Raster l = split_eye(p, Eye::Left);
    const Raster r = split_eye(p, Eye::Right);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(l.pixel(x, y), grey(c.left_grey));
            EXPECT_EQ(r.pixel(x, y), grey(c.right_grey));
        }
}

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
        ASSERT_EQ(columns.size(), 53u);
        for (int x = 0; x < 53; ++x) EXPECT_EQ(columns[static_cast<std::size_t>(x)], x);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 53; ++x) {
                const std::uint32_t v = static_cast<std::uint32_t>(p.pixel(x, y));
                const std::uint32_t grey = eye == Eye::Left ? (v & 0xFF) : (((v >> 8) & 0xFF) + (v >> 16)) / 2;
                ASSERT_EQ(g.pixel(x, y), static_cast<std::int32_t>(grey * 0x010101u));
            }
    }
}

TEST(SplitThenCompose, AtHomeGivesRedAndMeanCyan) {
    const Raster p = scattered(20, 9, 4);
    const Raster a = compose(split_eye(p, Eye::Left), split_eye(p, Eye::Right));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(p.pixel(x, y));
            const std::uint32_t m = (((v >> 8) & 0xFF) + (v >> 16)) / 2;
            ASSERT_EQ(a.pixel(x, y), static_cast<std::int32_t>((v & 0xFF) | m << 8 | m << 16));
        }
}

// The split takes each eye's channels as grey, their mean rounded down.

struct GlassesSplitCase {
    const char* desc;
    WornGlasses glasses;
    std::uint32_t left_grey, right_grey;
};

class SplitByGlasses : public testing::TestWithParam<GlassesSplitCase> {};

TEST_P(SplitByGlasses, TakesEachEyesChannels) {
    // r 10, g 21, b 40
    const Raster anaglyph(3, 2, 0x28150A);
    const GlassesSplitCase& c = GetParam();
    EXPECT_EQ(split_eye(anaglyph, Eye::Left, c.glasses), Raster(3, 2, grey(c.left_grey)));
    EXPECT_EQ(split_eye(anaglyph, Eye::Right, c.glasses), Raster(3, 2, grey(c.right_grey)));
}

INSTANTIATE_TEST_SUITE_P(Table, SplitByGlasses,
                         testing::Values(GlassesSplitCase{"red_cyan", kRedCyan, 10, 30},
                                         GlassesSplitCase{"red_cyan_swapped", kCyanRed, 30, 10},
                                         GlassesSplitCase{"green_magenta", kGreenMagenta, 21, 25},
                                         GlassesSplitCase{"green_magenta_swapped", kMagentaGreen, 25, 21},
                                         GlassesSplitCase{"amber_blue", kAmberBlue, 15, 40},
                                         GlassesSplitCase{"amber_blue_swapped", kBlueAmber, 40, 15}),
                         support::case_name);

}  // namespace
