#include "core/photo/disparity.h"

#include "core/base/errors.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"
#include "support/photo_scenes.h"
#include "support/scene_builder.h"
#include "support/stereo_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace derovar;

namespace {

// Planes at three depths: a background at 4, a block at 12 and a nearer one at 20
// partly in front of it.
support::LayeredPair planes() {
    return support::layered_pair(
        480, 360, {{{-40, 0, 520, 360}, 4, 1}, {{90, 60, 300, 260}, 12, 2}, {{250, 150, 420, 320}, 20, 3}});
}

// Pixels of `d` off by more than half a pixel from `truth`, or unknown, away from
// every edge of a plane (in either picture); how many were looked at.
int off_inside_planes(const FloatPicture& d, const FloatPicture& truth, int& checked) {
    const int margin = 8;
    int off = 0;
    checked = 0;
    for (int y = margin; y < d.height - margin; ++y)
        for (int x = margin; x < d.width - margin; ++x) {
            const float t = truth.at(x, y);
            bool interior = true;
            for (int dy = -margin; dy <= margin && interior; dy += margin)
                for (int dx = -margin - 20; dx <= margin + 20 && interior; dx += 4)
                    interior = truth.at(std::clamp(x + dx, 0, d.width - 1), std::clamp(y + dy, 0, d.height - 1)) == t;
            if (!interior) continue;
            ++checked;
            if (!known(d.at(x, y)) || std::abs(d.at(x, y) - t) > 0.5f) ++off;
        }
    return off;
}

// Away from every edge of a plane the disparity is the plane's, within half a
// pixel, and known: in the left picture and in the right one.
TEST(Disparity, OfPlanesAtKnownDepthsIsWithinHalfAPixelAwayFromTheirEdges) {
    const support::LayeredPair s = planes();
    const DisparityRange range = range_from_matches(rectified_matches(s.pair.left, s.pair.right));
    EXPECT_LE(range.min, 4);
    EXPECT_GE(range.max, 20);
    const PairDisparity d = compute_disparity(s.pair.left, s.pair.right, range);
    ASSERT_EQ(d.left.width, 480);
    ASSERT_EQ(d.right.height, 360);
    int checked = 0;
    EXPECT_EQ(off_inside_planes(d.left, s.truth, checked), 0) << "of " << checked;
    EXPECT_GT(checked, 60000);
    EXPECT_EQ(off_inside_planes(d.right, s.right_truth, checked), 0) << "of " << checked;
    EXPECT_GT(checked, 60000);
}

TEST(Disparity, RefusesARangeWiderThanThePicture) {
    const Raster p(100, 50, kWhite);
    try {
        (void)compute_disparity(p, p, {-60, 60});
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "disparity range -60..60 is wider than the picture (100 pixels)");
    }
}

// The window calls the work off when a new load or render makes it pointless;
// until then it hears how far it is, in increasing steps up to 100.
TEST(Disparity, ReportsItsProgressAndStopsWhenCalledOff) {
    const support::LayeredPair s = planes();
    std::vector<int> seen;
    std::atomic<bool> cancel = false;
    (void)compute_disparity(s.pair.left, s.pair.right, {0, 24}, {[&](int p) { seen.push_back(p); }, &cancel});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);

    seen.clear();
    EXPECT_THROW((void)compute_disparity(s.pair.left, s.pair.right, {0, 24},
                                         {[&](int p) {
                                              seen.push_back(p);
                                              if (p >= 5) cancel = true;
                                          },
                                          &cancel}),
                 Cancelled);
    EXPECT_LT(seen.back(), 100);
}

// The benchmark's measure on its pairs: fewer pixels off by more than 2 than
// OpenCV's StereoSGBM with the settings of OpenCV's stereo_match sample.
TEST(Disparity, BeatsTheStereoSampleOnTheBenchmarkPairs) {
    for (const char* name : {"tsukuba", "teddy"}) {
        SCOPED_TRACE(name);
        const stereo_eval::BenchmarkPair p = stereo_eval::benchmark_pair(DEROVAR_TESTDATA_DIR "/stereo", name);
        const FloatPicture ours =
            compute_disparity(p.left, p.right, range_from_matches(rectified_matches(p.left, p.right))).left;
        const stereo_eval::DisparityScore a = stereo_eval::score(ours, p);
        const stereo_eval::DisparityScore b = stereo_eval::score(stereo_eval::sgbm_sample(p.left, p.right), p);
        EXPECT_LT(a.bad, b.bad);
        EXPECT_LT(a.bad, 0.08);
        EXPECT_GT(a.density, 0.9);
    }
}

}  // namespace
