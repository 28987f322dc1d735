#include "core/photo/alignment.h"

#include "core/base/errors.h"
#include "support/cases.h"
#include "support/photo_scenes.h"
#include "support/stereo_eval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace derovar;
using namespace derovar::stereo_eval;

namespace {

using support::PrintTo;

struct MisalignedCase {
    const char* desc;
    Misalignment mis;
};

// The rows' difference, after alignment, of the points of a flat scene: the right
// picture is the left one moved by `mis`, so left pixel p is right pixel mis(p).
double flat_row_residual(const PairAlignment& a, const Affine& mis, int w, int h, double& worst) {
    double sum = 0;
    int n = 0;
    worst = 0;
    for (int y = 40; y < h - 40; y += 10)
        for (int x = 40; x < w - 40; x += 10) {
            const double dy = a.left.y(x, y) - a.right.y(mis.x(x, y), mis.y(x, y));
            sum += dy * dy;
            worst = std::max(worst, std::abs(dy));
            ++n;
        }
    return std::sqrt(sum / n);
}

class SyntheticAlignment : public testing::TestWithParam<MisalignedCase> {};

// A textured picture and itself moved, turned and scaled: aligned back to a tenth
// of a pixel, with the misalignment read back, and the aligned pictures the same.
TEST_P(SyntheticAlignment, BringsTheRowsBackWithinATenthOfAPixel) {
    const int w = 800, h = 600;
    const Raster left = support::texture(w, h, 7);
    const Affine mis = misalignment_map(GetParam().mis, w, h);
    const Raster right = warped(left, mis);

    const PairAlignment a = find_alignment(left, right);
    double worst = 0;
    EXPECT_LT(flat_row_residual(a, mis, w, h, worst), 0.1);
    EXPECT_LT(worst, 0.2);
    EXPECT_LT(a.residual, 0.1);
    EXPECT_GE(a.matches, 200);
    // The correction undoes the misalignment.
    EXPECT_NEAR(a.rotation, -GetParam().mis.degrees, 0.02);
    EXPECT_NEAR(a.scale, 1 / GetParam().mis.scale, 0.001);
    EXPECT_NEAR(a.vertical, -GetParam().mis.vertical / std::sqrt(GetParam().mis.scale), 0.1);

    // The aligned pictures show the same thing at the same place, and neither
    // reaches beyond its picture: every corner of the common rectangle comes from
    // inside both.
    const StereoPair out = apply_alignment(left, right, a);
    ASSERT_EQ(out.left.width(), a.width);
    ASSERT_EQ(out.right.height(), a.height);
    EXPECT_GT(a.width * a.height, w * h / 2);
    double diff = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            diff += std::abs((out.left.pixel(x, y) & 0xFF) - (out.right.pixel(x, y) & 0xFF));
    EXPECT_LT(diff / (a.width * a.height), 4.0);
    for (const auto& [x, y] : {std::pair{0, 0}, {a.width - 1, 0}, {0, a.height - 1}, {a.width - 1, a.height - 1}})
        for (const Affine* t : {&a.left, &a.right}) {
            // The inverse of the 2 x 2 part, applied to the corner.
            const double det = t->a * t->e - t->b * t->d;
            const double sx = (t->e * (x - t->c) - t->b * (y - t->f)) / det;
            const double sy = (-t->d * (x - t->c) + t->a * (y - t->f)) / det;
            EXPECT_GE(sx, -0.01);
            EXPECT_GE(sy, -0.01);
            EXPECT_LE(sx, w - 1 + 0.01);
            EXPECT_LE(sy, h - 1 + 0.01);
        }
}

INSTANTIATE_TEST_SUITE_P(Table, SyntheticAlignment,
                         testing::Values(MisalignedCase{"moved down 30 rows", {30, 0, 1}},
                                         MisalignedCase{"turned 3 degrees", {0, 3, 1}},
                                         MisalignedCase{"enlarged 4 percent", {0, 0, 1.04}},
                                         MisalignedCase{"all three at once", {-17.3, -2.4, 0.965}}),
                         support::case_name);

// Real rectified pairs given a known misalignment: the true rows' difference of
// every pixel of known disparity is at most half a pixel after alignment, and no
// more than after the whole-picture ECC alignment of the same pair.
TEST(RealPairAlignment, IsWithinHalfAPixelAndNoWorseThanEcc) {
    for (const char* name : {"tsukuba", "teddy"}) {
        const BenchmarkPair p = benchmark_pair(DEROVAR_TESTDATA_DIR "/stereo", name);
        for (const Misalignment m : {Misalignment{30, 3, 1.04}, Misalignment{-20, -2, 0.97}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(m.vertical));
            const Affine mis = misalignment_map(m, p.right.width(), p.right.height());
            const Raster right = warped(p.right, mis);
            const PairAlignment a = find_alignment(p.left, right);
            const double ours = true_row_residual(p, mis, {a.left, a.right});
            EXPECT_LT(ours, 0.5);
            EXPECT_LT(a.residual, 0.5);
            EXPECT_LE(ours, true_row_residual(p, mis, ecc_alignment(p.left, right)));
        }
    }
}

TEST(PairRefusal, PicturesOfDifferentScenesAreRefusedSayingSo) {
    const BenchmarkPair tsukuba = benchmark_pair(DEROVAR_TESTDATA_DIR "/stereo", "tsukuba");
    const BenchmarkPair teddy = benchmark_pair(DEROVAR_TESTDATA_DIR "/stereo", "teddy");
    try {
        (void)find_alignment(tsukuba.left, teddy.right);
        FAIL() << "an unrelated pair was aligned";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), testing::StartsWith("the pictures do not match: "));
    }
    // A picture without detail has nothing to match.
    EXPECT_THROW(
        {
            try {
                (void)find_alignment(Raster(400, 300, kWhite), tsukuba.right);
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(),
                             "the left picture has too little detail to match (0 features, at least 20 "
                             "needed)");
                throw;
            }
        },
        Error);
}

struct ShiftCase {
    const char* desc;
    std::vector<double> parallax;  // xr - xl of the matches
    int shift;
};

class SuggestedShift : public testing::TestWithParam<ShiftCase> {};

// The nearest part of the scene (the most negative parallax, a stray match aside)
// goes to the screen.
TEST_P(SuggestedShift, PutsTheNearestPartAtTheScreen) {
    std::vector<PointMatch> m;
    for (const double p : GetParam().parallax) m.push_back({100, 50, 100 + p, 50});
    EXPECT_EQ(suggested_shift(m), GetParam().shift);
}

std::vector<double> spread(double from, double to, int n, std::vector<double> extra = {}) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(from + (to - from) * i / (n - 1));
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, SuggestedShift,
                         testing::Values(ShiftCase{"all in front of the screen", spread(-20, -5, 101), 20},
                                         ShiftCase{"all behind it", spread(3, 12, 101), -3},
                                         ShiftCase{"one stray match far in front does not decide",
                                                   spread(-10, 10, 100, {-300}), 10},
                                         ShiftCase{"no matches, no shift", {}, 0}),
                         support::case_name);

}  // namespace
