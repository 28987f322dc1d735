/*
 * Checks the lines and polygons drawn into a picture, pixel by pixel. The helpers turn a picture
 * into the set of coordinates that hold one value, so an expected shape can be written as a block,
 * a block without its corners or a computed set, and compared whole. A table covers pen widths and
 * line ends; further tests compare clipped drawings with larger ones, and thin lines with a
 * formula. Several tests use coordinates far outside the picture, where both the arithmetic and
 * the clipping have to stay exact.
 */
#include "core/raster/rasterizer.h"
#include "core/raster/first_write.h"
#include "support/cases.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

using Pixels = std::set<std::pair<int, int>>;

// The pixels of `r` that hold `value`.
Pixels pixels_of(const Raster& r, std::uint32_t value) {
    Pixels out;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (static_cast<std::uint32_t>(r.pixel(x, y)) == value) out.insert({x, y});
    return out;
}

Pixels block(int x0, int y0, int x1, int y1) {  // inclusive
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

Pixels minus(Pixels a, const Pixels& b) {
    for (const auto& p : b) a.erase(p);
    return a;
}

constexpr std::uint32_t kCode = 0x0A1B2C;  // a depth code, not a colour

struct StrokeCase {
    std::string desc;
    Point a, b;
    int width;
    Pixels expected;
};

class StrokeShapes : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeShapes, CoversExactlyTheExpectedPixels) {
    const StrokeCase& c = GetParam();
    Raster r(20, 12);
    stroke(r, c.a, c.b, Pen{kCode, c.width, PenStyle::Solid}, kWhite);
    EXPECT_EQ(pixels_of(r, kCode), c.expected);
    EXPECT_EQ(pixels_of(r, kWhite).size() + c.expected.size(), 20u * 12u) << "only the code is written";
}

// A thin line has as many pixels as steps, so its end point is left out and a point draws nothing.
// In thin_steep, x is 3 + round(i / 4) at step i, and the half at i = 2 rounds up to 4. Wide pens
// start width / 2 pixels, rounded down, left of and above the point: width 2 at 5 covers 4 to 5,
// width 3 covers 4 to 6.
INSTANTIATE_TEST_SUITE_P(
    Pens, StrokeShapes,
    testing::Values(StrokeCase{"thin_point_draws_nothing", {5, 5}, {5, 5}, 1, {}},
                    StrokeCase{"width0_point_draws_nothing", {5, 5}, {5, 5}, 0, {}},
                    StrokeCase{"thin_line_leaves_out_end", {2, 3}, {7, 3}, 1, block(2, 3, 6, 3)},
                    StrokeCase{"thin_line_backwards_leaves_out_end", {7, 3}, {2, 3}, 1, block(3, 3, 7, 3)},
                    StrokeCase{"thin_diagonal", {1, 1}, {4, 4}, 0, {{1, 1}, {2, 2}, {3, 3}}},
                    StrokeCase{"thin_steep", {3, 0}, {4, 4}, 1, {{3, 0}, {3, 1}, {4, 2}, {4, 3}}},
                    StrokeCase{"wide2_point_is_2x2", {5, 5}, {5, 5}, 2, block(4, 4, 5, 5)},
                    StrokeCase{"wide3_point_is_disc_of_3", {5, 5}, {5, 5}, 3, block(4, 4, 6, 6)},
                    StrokeCase{"wide4_point_is_round_disc_of_4",
                               {5, 5},
                               {5, 5},
                               4,
                               minus(block(3, 3, 6, 6), {{3, 3}, {6, 3}, {3, 6}, {6, 6}})},
                    StrokeCase{"wide5_point_is_round_disc_of_5",
                               {5, 5},
                               {5, 5},
                               5,
                               minus(block(3, 3, 7, 7), {{3, 3}, {7, 3}, {3, 7}, {7, 7}})},
                    StrokeCase{"wide3_line_covers_both_ends_round", {3, 5}, {10, 5}, 3, block(2, 4, 11, 6)},
                    StrokeCase{"wide_point_cut_at_corner", {0, 0}, {0, 0}, 3, block(0, 0, 1, 1)}),
    support::case_name);

TEST(Stroke, DashedThinLineAlternatesPenAndFill) {
    Raster r(30, 3, kBlack);
    stroke(r, {0, 1}, {30, 1}, Pen{kCode, 1, PenStyle::Dashed}, kWhite);
    // The pattern begins with a dash at the line's start, and the gaps are painted with the fill
    // value instead of being skipped.
    const int period = kDashOn + kDashOff;
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(x, 1)), x % period < kDashOn ? kCode : kWhite) << x;
    EXPECT_EQ(pixels_of(r, kBlack).size(), 60u) << "rows above and below untouched";
}

TEST(Stroke, DashedWidePenDrawsSolid) {
    Raster a(30, 5), b(30, 5);
    stroke(a, {1, 2}, {28, 2}, Pen{kCode, 3, PenStyle::Dashed}, kBlack);
    stroke(b, {1, 2}, {28, 2}, Pen{kCode, 3, PenStyle::Solid}, kBlack);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(pixels_of(a, kBlack).empty());
}

// Huge coordinates and widths cost only what lands in the picture, and the part
// that lands there is the same as for a line of ordinary size.
TEST(Stroke, HugeCoordinatesAreClippedExactly) {
    // The two ends lie 4294967294 apart on each axis, which does not fit in 32 bits, so the
    // differences need a wider type. Both axes differ equally, so the line keeps x = y and crosses
    // the picture in 40 pixels.
    Raster r(50, 40);
    stroke(r, {INT_MIN + 1, INT_MIN + 1}, {INT_MAX, INT_MAX}, Pen{kCode, 1, PenStyle::Solid}, kWhite);
    Pixels diagonal;
    for (int k = 0; k < 40; ++k) diagonal.insert({k, k});
    EXPECT_EQ(pixels_of(r, kCode), diagonal);

    Raster w(50, 40);
    stroke(w, {-2000000000, 20}, {2000000000, 20}, Pen{kCode, INT_MAX, PenStyle::Solid}, kWhite);
    EXPECT_EQ(pixels_of(w, kCode).size(), 50u * 40u);
}

TEST(Stroke, ClippedDrawingEqualsCropOfLargerDrawing) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-60, 100);
    std::uniform_int_distribution<int> width(0, 6);
    for (int n = 0; n < 300; ++n) {
        const Point a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        const Pen pen{kCode, width(rng), n % 3 == 0 ? PenStyle::Dashed : PenStyle::Solid};
        Raster big(200, 200), small(25, 17);
        // The shift of 70 brings the coordinates to 10 to 170, so no line with a pen up to 6 wide
        // is cut in the 200-pixel picture. Dashed lines also show that the pattern counts from the
        // line's start and not from where it enters the small picture.
        const Point shift{70, 70};
        stroke(big, {a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}, pen, kBlack);
        stroke(small, a, b, pen, kBlack);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                ASSERT_EQ(small.pixel(x, y), big.pixel(x + shift.x, y + shift.y))
                    << "line (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ") width " << pen.width;
    }
}

// Step i of a thin line lands on the minor coordinate c0 + round(i d / n), halves
// rounded up: checked against that formula, worked out in 128 bits, for short
// lines and for lines of billions of steps through the picture (only the steps
// over the picture are looked at). The same line through a FirstWrite whose left
// half is written already leaves that half alone and draws the rest alike.
TEST(Stroke, ThinLinesFollowTheRoundedFormula) {
    using i128 = __int128;
    constexpr int kW = 128, kH = 48;
    std::mt19937 rng(16);
    auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
    for (int n = 0; n < 600; ++n) {
        Point a, b;
        if (n % 3 == 0) {  // through a point of the picture from a billion pixels away
            // b mirrors a in the chosen point p, b = 2p - a, which makes p the exact middle of the
            // line. The ends stay within int, at most 1000000254 from zero.
            const long long px = pick(0, kW - 1), py = pick(0, kH - 1);
            const long long ax = pick(-1000000000, 1000000000), ay = pick(-1000000000, 1000000000);
            a = {static_cast<int>(ax), static_cast<int>(ay)};
            b = {static_cast<int>(2 * px - ax), static_cast<int>(2 * py - ay)};
        } else if (n % 3 == 1 && n % 2 == 1) {  // a step or two, at and beyond the edges too
            a = {static_cast<int>(pick(-1, kW)), static_cast<int>(pick(-1, kH))};
            b = {a.x + static_cast<int>(pick(-2, 2)), a.y + static_cast<int>(pick(-2, 2))};
        } else {
            a = {static_cast<int>(pick(-100, kW + 100)), static_cast<int>(pick(-100, kH + 100))};
            b = {static_cast<int>(pick(-100, kW + 100)), static_cast<int>(pick(-100, kH + 100))};
        }
        const i128 dx = i128{b.x} - a.x, dy = i128{b.y} - a.y;
        // Equal lengths count as x-major. Each step moves one pixel along the major axis, so each
        // m belongs to one step i, found from its distance to the start and the direction s.
        const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        const i128 steps = x_major ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        const i128 m0 = x_major ? a.x : a.y, c0 = x_major ? a.y : a.x, d = x_major ? dy : dx;
        const int s = (x_major ? dx : dy) >= 0 ? 1 : -1;
        Pixels expected, right_half;
        for (int m = 0; m < (x_major ? kW : kH); ++m) {
            const i128 i = (m - m0) * s;
            // The end step is left out. A line of no length has steps = 0 and leaves here for each
            // m, before the division by 2 * steps.
            if (i < 0 || i >= steps) continue;
            // This is floor(i d / n + 1/2) over a common denominator. Division truncates towards
            // zero, so a negative inexact quotient needs one less: with i = 1, d = -3 and 4 steps,
            // -2 / 8 gives 0 and the correction makes it -1, as -0.75 rounds to -1.
            const i128 num = 2 * i * d + steps, den = 2 * steps;
            const i128 c = c0 + num / den - (num % den != 0 && num < 0 ? 1 : 0);
            if (c < 0 || c >= (x_major ? kH : kW)) continue;
            const std::pair<int, int> p =
                x_major ? std::pair{m, static_cast<int>(c)} : std::pair{static_cast<int>(c), m};
            expected.insert(p);
            if (p.first >= 64) right_half.insert(p);
        }
        const std::string line = "(" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" + std::to_string(b.x) +
                                 "," + std::to_string(b.y) + ")";
        Raster plain(kW, kH);
        stroke(plain, a, b, Pen{kCode, 1, PenStyle::Solid}, kWhite);
        ASSERT_EQ(pixels_of(plain, kCode), expected) << line;

        Raster kept(kW, kH);
        FirstWrite first(kept);
        // Marks columns 0 to 63, both ends included, as written. The later stroke must leave them
        // black and draw just in the columns from 64 on, the same split as right_half.
        for (int y = 0; y < kH; ++y) first.run(y, 0, 63, kBlack);
        stroke(first, a, b, Pen{kCode, 1, PenStyle::Solid}, kWhite);
        ASSERT_EQ(pixels_of(kept, kCode), right_half) << line;
        ASSERT_EQ(pixels_of(kept, kBlack), block(0, 0, 63, kH - 1)) << line;
    }
}

TEST(Polygon, TriangleIsFilledAndOutlinedWithThePen) {
    Raster r(20, 20);
    const Point tri[3] = {{2, 2}, {15, 2}, {2, 15}};
    // A thin edge omits its end, so the pixel at a vertex comes from the edge that starts there.
    // The polygon is closed without repeating the first point.
    fill_polygon(r, tri, Pen{kCode, 1, PenStyle::Solid}, kBlack);
    // The legs are outline, the inside is fill, beyond the hypotenuse is white.
    EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(8, 2)), kCode);
    EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(2, 8)), kCode);
    EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(15, 2)), kCode) << "every vertex starts an edge";
    EXPECT_EQ(r.pixel(5, 5), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(12, 12)), kWhite);
    EXPECT_EQ(static_cast<std::uint32_t>(r.pixel(1, 1)), kWhite);

    Raster wide(20, 20);
    fill_polygon(wide, tri, Pen{kCode, 5, PenStyle::Solid}, kBlack);
    EXPECT_EQ(static_cast<std::uint32_t>(wide.pixel(0, 8)), kCode) << "a 5-pixel outline reaches 2 pixels out";
    EXPECT_EQ(static_cast<std::uint32_t>(wide.pixel(4, 8)), kCode);
    EXPECT_EQ(wide.pixel(6, 6), 0);
}

TEST(Polygon, HugeTriangleFillsThePictureOnly) {
    Raster r(30, 30);
    // At rows 0 to 29 the slanted sides are about a billion pixels away to the left and right, so
    // the outline never enters the picture.
    const Point tri[3] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    fill_polygon(r, tri, Pen{kCode, 1, PenStyle::Solid}, kBlack);
    EXPECT_EQ(pixels_of(r, kBlack).size(), 30u * 30u);
}

}  // namespace
