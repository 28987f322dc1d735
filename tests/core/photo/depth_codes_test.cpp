#include "core/photo/disparity.h"

#include "core/stereo/render.h"
#include "support/cases.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

// The example viewer: e = 228, D = 2280 pixels.
constexpr std::int64_t kE = support::example::kEyeSeparation;
constexpr std::int32_t kD = support::example::kViewDistance;

std::uint32_t at(const Raster& r, int x, int y) { return static_cast<std::uint32_t>(r.pixel(x, y)); }

FloatPicture unknown(int w, int h) {
    return {w, h, std::vector<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kUnknownDisparity)};
}

struct CodeCase {
    const char* desc;
    float disparity;
    int dx;  // the right picture moved right
    std::uint32_t code;
};

class DepthCode : public testing::TestWithParam<CodeCase> {};

// z = p D / (e - p) with the parallax p = dx - d, and the code z + D = e D / (e - p):
// at the left pixel's own place, and at the right pixel's place moved by the shift.
TEST_P(DepthCode, InvertsTheProjectionInBothPictures) {
    for (const bool in_right : {false, true}) {
        PairDisparity d{unknown(40, 1), unknown(40, 1)};
        (in_right ? d.right : d.left).at(10, 0) = GetParam().disparity;
        const Raster codes = depth_codes(d, kE, kD, GetParam().dx, 0, 40, 1);
        const int place = in_right ? 10 + GetParam().dx : 10;
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(at(codes, x, 0), x == place ? GetParam().code : kWhite)
                << (in_right ? "right" : "left") << " picture, column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DepthCode,
                         testing::Values(CodeCase{"no parallax lies on the screen", 0, 0, 2280},
                                         // p = -12: z = -12 * 2280 / 240 = -114, code 2166
                                         CodeCase{"a positive disparity stands in front", 12, 0, 2166},
                                         // p = 12: z = 12 * 2280 / 216 = 126.67, code 2406.67
                                         CodeCase{"a negative disparity lies behind", -12, 0, 2407},
                                         // the same point moved 12 columns further apart
                                         CodeCase{"the shift adds to the parallax", 0, 12, 2407},
                                         // p = -2.5: code 228 * 2280 / 230.5 = 2255.27
                                         CodeCase{"a fractional disparity", 2.5f, 0, 2255}),
                         support::case_name);

TEST(DepthCodes, LeaveWhiteWhatHasNoDepthAndKeepTheNearerOfTheTwoPictures) {
    PairDisparity d{unknown(5, 1), unknown(5, 1)};
    // Column 0: nothing known; 1: a parallax of e (infinitely far); 2: beyond it;
    // 3: the left picture nearer than the right; 4: the right nearer than the left.
    d.left.at(1, 0) = -228;
    d.right.at(2, 0) = -300;
    d.left.at(3, 0) = 2;
    d.right.at(3, 0) = 0;
    d.left.at(4, 0) = -5;
    d.right.at(4, 0) = 5;
    const Raster codes = depth_codes(d, kE, kD, 0, 0, 5, 1);
    EXPECT_EQ(at(codes, 0, 0), kWhite);
    EXPECT_EQ(at(codes, 1, 0), kWhite);
    EXPECT_EQ(at(codes, 2, 0), kWhite);
    EXPECT_EQ(at(codes, 3, 0), 2260u);  // e D / (e + 2) = 2260.17
    EXPECT_EQ(at(codes, 4, 0), 2231u);  // e D / (e + 5) = 2231.07
}

// The sliders move the right picture, and its depths with it.
TEST(DepthCodes, MoveTheRightPicturesDepthsWithTheShift) {
    PairDisparity d{unknown(8, 4), unknown(8, 4)};
    d.right.at(4, 1) = 2;
    const Raster codes = depth_codes(d, kE, kD, 1, 2, 8, 4);
    int coded = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) coded += at(codes, x, y) != kWhite;
    EXPECT_EQ(coded, 1);
    // p = 1 - 2 = -1: code 228 * 2280 / 229 = 2270.04
    EXPECT_EQ(at(codes, 5, 3), 2270u);
}

// The conversion against the projection: a scene's own rendered pair, run through
// the disparity, gives back the render's depth map where its lines are thick
// enough to match, within about a pixel of parallax. Only pixels inside a line are
// compared whose other eye sees the same line there or blank paper far from every
// line: what the matcher guesses next to a line, on paper without any detail, is
// no depth a render knows.
TEST(DepthCodes, OfARenderedPairMatchTheRendersDepthMap) {
    const int w = 600, h = 400;
    a_pole_s scene;
    const int depths[] = {-200, -90, 0, 120, 260, 400};
    for (int i = 0; i < 6; ++i) {
        const std::string top = "t" + std::to_string(i), bottom = "b" + std::to_string(i);
        scene.push_back(support::point(top.c_str(), 70 + 90 * i, 50 + 10 * i, depths[i]));
        scene.push_back(support::point(bottom.c_str(), 50 + 90 * i, 350, depths[i]));
        scene.push_back(support::line(top.c_str(), bottom.c_str(), 14, support::kBlank));
    }
    RenderOptions o;
    o.viewer = support::example_viewer({.width = w, .height = h});
    RenderProgress none;
    const RenderResult coded = render_scene(scene, o, none);
    o.depth_coded = false;
    const RenderResult plain = render_scene(scene, o, none);

    const PairDisparity d = compute_disparity(plain.left, plain.right, {-40, 40});
    const Raster codes = depth_codes(d, kE, kD, 0, 0, w, h);
    const auto ink = [](const Raster& r, int x, int y) { return r.pixel(x, y) == 0; };
    const auto blank_around = [](const Raster& r, int x, int y) {
        for (int k = -20; k <= 20; ++k)
            if (r.pixel(x + k, y) == 0) return false;
        return true;
    };
    std::vector<double> errors;
    int unknown_codes = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t truth = at(coded.depth_map, x, y);
            if (truth == kWhite) continue;
            bool inside = true;
            for (int k = -3; k <= 3 && inside; ++k) inside = at(coded.depth_map, x + k, y) == truth;
            const bool l = ink(plain.left, x, y), r = ink(plain.right, x, y);
            if (!inside ||
                !((l && r) || (l && blank_around(plain.right, x, y)) || (r && blank_around(plain.left, x, y))))
                continue;
            const std::uint32_t ours = at(codes, x, y);
            if (ours == kWhite)
                ++unknown_codes;
            else
                errors.push_back(std::abs(static_cast<double>(ours) - truth));
        }
    ASSERT_GT(errors.size(), 6000u);
    EXPECT_LT(unknown_codes, static_cast<int>(errors.size() / 20));
    std::sort(errors.begin(), errors.end());
    // One pixel of parallax is 12 to 16 codes at these depths.
    EXPECT_LT(errors[errors.size() / 2], 6);
    EXPECT_LE(errors[errors.size() * 9 / 10], 16);
}

}  // namespace
