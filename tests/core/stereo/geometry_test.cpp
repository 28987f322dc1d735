#include "core/stereo/geometry.h"
#include "core/base/cpu_features.h"
#include "core/base/errors.h"
#include "core/files/profile_file.h"
#include "core/stereo/figures.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/example_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace derovar;
using support::example_viewer;
using support::PrintTo;

// The example viewer (345 x 283 view, eyes 6 cm apart at 60 cm, 38 px/cm) worked
// through by hand; the named values the other tests use agree.
TEST(Geometry, DerivedValuesOfTheExampleView) {
    // D is 60 cm * 38 = 2280 and the eye separation 6 * 38 = 228. The columns lie half of that,
    // 114, to either side of the middle column 345 / 2 = 172, giving 286 and 58. The eye row keeps
    // its half: 283 / 2 = 141.5.
    const StereoGeometry g = make_geometry(example_viewer());
    EXPECT_EQ(g.view_distance, 2280);
    EXPECT_EQ(g.eye_separation, 228);
    EXPECT_EQ(g.left_view_column, 286);
    EXPECT_EQ(g.right_view_column, 58);
    EXPECT_EQ(g.eye_row, 141.5L);

    EXPECT_EQ(g.view_distance, support::example::kViewDistance);
    EXPECT_EQ(g.eye_separation, support::example::kEyeSeparation);
    EXPECT_EQ(g.left_view_column, support::example::kLeftViewColumn);
    EXPECT_EQ(g.right_view_column, support::example::kRightViewColumn);
    EXPECT_EQ(g.eye_row, support::example::kEyeRow);
}

TEST(Geometry, InputsFromAProfile) {
    r_user u = support::example_profile();
    u.vert_offset = -3;
    set_persp_factor(u, 2.5);
    // The eye and screen distances, the offset and the factor come from the profile; density, view
    // size and the perspective switch come from the call.
    const ViewerInputs in = viewer_inputs(u, 38, 345, 283, true);
    EXPECT_EQ(in.eye_distance, 6);
    EXPECT_EQ(in.screen_distance, 60u);
    EXPECT_EQ(in.vert_offset, -3);
    EXPECT_EQ(in.persp_factor, 2.5L);
    EXPECT_EQ(in.ppcm, 38u);
    EXPECT_EQ(in.width, 345);
    EXPECT_EQ(in.height, 283);
    EXPECT_TRUE(in.perspective);

    // The factor comes with all 64 bits of its significand: a typed "0.1" is the
    // extended tenth, not a double's.
    store_persp_factor_text(u, QStringLiteral("0.1"), QLocale::c());
    EXPECT_EQ(viewer_inputs(u, 38, 345, 283, true).persp_factor, 0.1L);
}

TEST(Geometry, UncalibratedScreenPutsBothViewpointsInTheMiddle) {
    ViewerInputs in = example_viewer();
    // With 0 pixels per centimetre every length in centimetres becomes 0 pixels: D, the eye
    // separation and also the vertical offset of 7, so the eye row stays at half the height.
    in.ppcm = 0;
    in.vert_offset = 7;
    const StereoGeometry g = make_geometry(in);
    EXPECT_EQ(g.view_distance, 0);
    EXPECT_EQ(g.left_view_column, 172);
    EXPECT_EQ(g.right_view_column, 172);
    EXPECT_EQ(g.eye_row, 141.5L);
    // The eyes lie in the screen's plane: what is in front of the screen is behind them.
    EXPECT_EQ(error_text([&] { project_x(g, 100, -5, g.left_view_column); }), errors::division_by_zero);
    EXPECT_EQ(project_x(g, 100, 5, g.left_view_column), 28);  // 100 + (100 - 172) * 5 / 5
}

TEST(Geometry, ScreenDistanceProductWrapsAt32Bits) {
    ViewerInputs in = example_viewer();
    // Held as unsigned, -60 is 4294967236. Times 38, cut to 32 bits and read as signed, it is
    // -2280 again.
    in.screen_distance = static_cast<std::uint32_t>(-60);  // typed as -60
    EXPECT_EQ(view_distance(in), -2280);
    in.screen_distance = 100000;
    in.ppcm = 100000;
    EXPECT_EQ(view_distance(in), 1410065408);  // 10^10 mod 2^32
    // Unlike the view distance, the eye separation is a 64-bit product and doesn't wrap. Even
    // INT32_MIN * UINT32_MAX below fits, with 2^31 to spare.
    EXPECT_EQ(eye_separation(in), 600000);
    in.eye_distance = INT32_MIN;
    in.ppcm = UINT32_MAX;
    EXPECT_EQ(eye_separation(in), static_cast<std::int64_t>(INT32_MIN) * UINT32_MAX);
    // Half of that separation puts the viewpoint columns far outside 32 bits, so no geometry can
    // be made.
    EXPECT_EQ(error_text([&] { make_geometry(in); }), errors::invalid_float_op);
}

struct ProjectionCase {
    const char* desc;
    int x, y, z;
    // row is what project_y gives, vertex_row what project_y_vertex gives; the two can differ by
    // one.
    int left, right, row, vertex_row;
};

class ExampleProjection : public testing::TestWithParam<ProjectionCase> {};

TEST_P(ExampleProjection, BothPicturesAndBothRowRules) {
    const ProjectionCase& c = GetParam();
    const StereoGeometry g = make_geometry(example_viewer());
    // For x = 100 at depth 120 the left picture adds (100 - 286) * 120 / 2400 = -9.3, cut to -9,
    // giving 91. The right one adds (100 - 58) * 120 / 2400 = 2.1, cut to 2, giving 102.
    EXPECT_EQ(project_x(g, c.x, c.z, g.left_view_column), c.left);
    EXPECT_EQ(project_x(g, c.x, c.z, g.right_view_column), c.right);
    EXPECT_EQ(project_y(g, c.y, c.z), c.row);
    EXPECT_EQ(project_y_vertex(g, c.y, c.z), c.vertex_row);
}

// The second case separates the two row rules. y = 250 at depth 300 moves by (141.5 - 250) * 300 /
// 2580 = -12.6. project_y truncates the sum 237.4 to 237; 238 is what comes out when the move is
// cut to -12 before it is added. Where the move is positive, as in the first and last cases, both
// rules agree.
INSTANTIATE_TEST_SUITE_P(WorkedExample, ExampleProjection,
                         testing::Values(ProjectionCase{"behind_screen", 100, 50, 120, 91, 102, 54, 54},
                                         ProjectionCase{"negative_offset_with_fraction", 200, 250, 300, 190, 216, 237,
                                                        238},
                                         ProjectionCase{"on_screen_plane", 172, 141, 0, 172, 172, 141, 141},
                                         ProjectionCase{"in_front_of_screen", 300, 200, -500, 297, 233, 216, 216}),
                         support::case_name);

TEST(Geometry, DepthAtTheEyePlaneOrOutOfRangeResultsAreErrors) {
    const StereoGeometry g = make_geometry(example_viewer());
    EXPECT_EQ(error_text([&] { project_x(g, 100, -2280, g.left_view_column); }), errors::division_by_zero);
    // x lies on the viewpoint column, so the numerator is 0 as well; a zero denominator is an
    // error all the same.
    EXPECT_EQ(error_text([&] { project_x(g, 286, -2280, g.left_view_column); }), errors::division_by_zero);
    EXPECT_EQ(error_text([&] { project_y(g, 10, -2280); }), errors::division_by_zero);
    EXPECT_EQ(error_text([&] { project_y_vertex(g, 10, -2280); }), errors::division_by_zero);
    // Behind the eyes a point is taken as in their plane, not mirrored through the viewpoint.
    for (const int z : {-2281, -2300, -32768}) {
        EXPECT_EQ(error_text([&] { project_x(g, 100, z, g.left_view_column); }), errors::division_by_zero) << z;
        EXPECT_EQ(error_text([&] { project_y(g, 10, z); }), errors::division_by_zero) << z;
        EXPECT_EQ(error_text([&] { project_y_vertex(g, 10, z); }), errors::division_by_zero) << z;
    }
    // One unit in front of the eye plane the offset is 2279 times the distance
    // from the viewpoint: fine for a near point, too large for 32 bits far out.
    EXPECT_EQ(project_x(g, 287, -2279, g.left_view_column), 287 - 2279);
    ViewerInputs wide = example_viewer();
    // D is 38000 and the right column 172 - 760000 = -759828. At one unit in front of the eyes the
    // offset is 792595 * -37999, about -3 * 10^10, which 32 bits can't hold.
    wide.eye_distance = 40000;
    wide.screen_distance = 1000;
    const StereoGeometry w = make_geometry(wide);
    EXPECT_EQ(error_text([&] { project_x(w, 32767, 1 - w.view_distance, w.right_view_column); }),
              errors::invalid_float_op);
}

TEST(Trunc32, TruncatesTowardZeroUpToTheEdgesOfTheIntegers) {
    const struct {
        long double v;
        std::int32_t expected;
    } cases[] = {{0.0L, 0},
                 {-0.0L, 0},
                 {2.999999999999999999L, 2},
                 {-2.999999999999999999L, -2},
                 {0.5L, 0},
                 {-0.5L, 0},
                 {2147483647.999999L, 2147483647},
                 {-2147483648.999999L, -2147483647 - 1},
                 {1e9L + 0.75L, 1000000000}};
    // Both ways of truncating: SSE3's where the processor has it, and the portable one.
    for (const bool vector : {true, false}) {
        allow_vector_kernels(vector);
        for (const auto& c : cases) EXPECT_EQ(trunc32(c.v), c.expected) << static_cast<double>(c.v) << " " << vector;
        for (const long double bad :
             {2147483648.0L, -2147483649.0L, 1e30L, -1e30L, std::numeric_limits<long double>::quiet_NaN(),
              std::numeric_limits<long double>::infinity()})
            EXPECT_THROW(trunc32(bad), Error) << static_cast<double>(bad) << " " << vector;
    }
    allow_vector_kernels(true);
    // And the two alike on random quotients of the size the projections give.
    std::mt19937_64 rng(32);
    std::uniform_real_distribution<long double> any(-2147483648.5L, 2147483647.5L);
    for (int i = 0; i < 100000; ++i) {
        const long double v = any(rng) / (1 + static_cast<long double>(rng() % 1000));
        allow_vector_kernels(false);
        const std::int32_t portable = trunc32(v);
        allow_vector_kernels(true);
        ASSERT_EQ(trunc32(v), portable) << static_cast<double>(v);
    }
}

TEST(TruncUp, RoundsPositiveValuesUpAndNegativeTowardZero) {
    // This is not a ceiling: a positive value is truncated and then raised by 1 even when it is
    // whole, so 2.0 gives 3. Zero and negative values are only truncated.
    const struct {
        long double x;
        int expected;
    } cases[] = {{2.0L, 3}, {0.2L, 1}, {0.0L, 0}, {-0.5L, 0}, {-2.5L, -2}, {-3.0L, -3}, {2147483646.5L, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(trunc_up(c.x), c.expected) << static_cast<double>(c.x);
    // 2147483647 fits in 32 bits by itself, but the added 1 takes it out of range.
    for (const long double bad : {2147483647.0L, 1e12L, -1e12L, std::numeric_limits<long double>::quiet_NaN()})
        EXPECT_EQ(error_text([&] { trunc_up(bad); }), errors::invalid_float_op) << static_cast<double>(bad);
}

struct PenCase {
    const char* desc;
    bool perspective;
    long double factor;
    int size, depth, width;
};

class PenWidth : public testing::TestWithParam<PenCase> {};

TEST_P(PenWidth, FollowsSizeAndPerspective) {
    const PenCase& c = GetParam();
    ViewerInputs in = example_viewer();
    in.perspective = c.perspective;
    in.persp_factor = c.factor;
    // With perspective the width is size * D / (depth * factor + D), put through trunc_up and made
    // positive. Size 3 gives 3.0 at the screen and so 4; at depth 120 it gives 6840 / 2400 = 2.85
    // and so 3. Size -2 with factor 2 at depth 500 gives -4560 / 3280 = -1.39, cut to -1, width 1.
    // Size 0 stays 0, as only positive values are raised. Without perspective the width is the
    // size without its sign.
    EXPECT_EQ(pen_width_for(make_geometry(in), c.size, c.depth), c.width);
}

INSTANTIATE_TEST_SUITE_P(Cases, PenWidth,
                         testing::Values(PenCase{"plain_size", false, 1, 3, 120, 3},
                                         PenCase{"plain_negative_size", false, 1, -5, 0, 5},
                                         PenCase{"perspective_without_factor_is_plain", true, 0, -5, 900, 5},
                                         PenCase{"perspective_at_screen_rounds_up", true, 1, 3, 0, 4},
                                         PenCase{"perspective_at_depth_120", true, 1, 3, 120, 3},
                                         PenCase{"negative_size_factor_2", true, 2, -2, 500, 1},
                                         // Behind the eyes taken as at -D: 3 D / (-2.5 D + D) = -2,
                                         // not 3 D / (-2300 * 2.5 + D) = -1.97.
                                         PenCase{"behind_the_eyes_as_at_minus_D", true, 2.5L, 3, -2300, 2},
                                         PenCase{"size_0", true, 1, 0, 50, 0}),
                         support::case_name);

TEST(PenWidth, ZeroPerspectiveDenominatorIsAnError) {
    ViewerInputs in = example_viewer();
    in.perspective = true;
    in.persp_factor = 2;
    // -1140 * 2 + 2280 = 0. With a factor of 2 the pen fails halfway to the eyes, at a depth where
    // the projections still have a denominator of 1140.
    EXPECT_EQ(error_text([&] { pen_width_for(make_geometry(in), 3, -1140); }), errors::division_by_zero);
    in.persp_factor = 1;  // at -D, and behind it, the perspective divides by zero too
    EXPECT_EQ(error_text([&] { pen_width_for(make_geometry(in), 3, -2280); }), errors::division_by_zero);
    EXPECT_EQ(error_text([&] { pen_width_for(make_geometry(in), 3, -2281); }), errors::division_by_zero);
}

struct RangeCase {
    const char* desc;
    r_figure f;
    bool drawn;
};

class FigureInRange : public testing::TestWithParam<RangeCase> {};

// A figure is drawn if its size isn't 0 and every depth it uses is below D; equal to D is already
// too far. For points and lines the size must be below D too. The last field decides differently
// by kind: 0 is a missing size in a point or label, but a valid third depth in a triangle.
TEST_P(FigureInRange, AtViewDistance2280) { EXPECT_EQ(figure_in_range(GetParam().f, 2280), GetParam().drawn); }

// Fields: kind, x1 x2 x3, y1 y2 y3, z1 z2 z3.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, FigureInRange,
    testing::Values(
        RangeCase{"line_at_D", {kLine, 0, 0, 0, 0, 0, 0, 2280, 0, 1}, false},
        RangeCase{"line_at_D_minus_1", {kLine, 0, 0, 0, 0, 0, 0, 2279, 0, 1}, true},
        RangeCase{"line_second_end_at_D", {kLine, 0, 0, 0, 0, 0, 0, 0, 2280, 1}, false},
        RangeCase{"size_not_below_D", {kDot, 0, 0, 0, 0, 0, 0, 5, 5, 2280}, false},
        RangeCase{"point_size_0", {kDot, 0, 0, 0, 0, 0, 0, 5, 5, 0}, false},
        RangeCase{"label_text_fields_ignored", {kNamedPoint, 0, 30000, 30000, 0, 30000, 30000, 2279, 30000, 5}, true},
        RangeCase{"label_at_D", {kNamedPoint, 0, 0, 0, 0, 0, 0, 2280, 0, 5}, false},
        RangeCase{"label_size_0", {kNamedPoint, 0, 0, 0, 0, 0, 0, 5, 0, 0}, false},
        RangeCase{"triangle_third_depth_0", {kTriangle, 0, 0, 0, 0, 0, 0, 1, 1, 0}, true},
        RangeCase{"triangle_third_depth_at_D", {kTriangle, 0, 0, 0, 0, 0, 0, 1, 1, 2280}, false}),
    support::case_name);

TEST(FigureInRange, UncalibratedScreenPassesOnlyFiguresInFrontOfIt) {
    EXPECT_FALSE(figure_in_range({kDot, 0, 0, 0, 0, 0, 0, -5, -5, 3}, 0)) << "a point's z2 is 0 after assembly";
    EXPECT_FALSE(figure_in_range({kDot, 0, 0, 0, 0, 0, 0, -5, 0, -3}, 0));
    EXPECT_TRUE(figure_in_range({kLine, 0, 0, 0, 0, 0, 0, -5, -1, -3}, 0));
    EXPECT_TRUE(figure_in_range({kNamedPoint, 0, 0, 0, 0, 0, 0, -1, 500, 12}, 0));
}

// The projections and pen widths work in integers where that gives the 80-bit
// quotient truncated. Checked against the 80-bit formulas written plainly, on
// random viewers and points weighted toward the edges: denominators near 0 and
// ±2^31, eye rows whole and half or billions of rows off, wrapped distances.
namespace plain80 {

// Results are returned as text so that a number and an error message can be compared the same way.
// The condition is written as a negation because NaN fails both comparisons and so lands among the
// errors.
std::string trunc_text(long double v) {
    if (!(v > -2147483649.0L && v < 2147483648.0L)) return errors::invalid_float_op;
    return std::to_string(static_cast<long long>(v));
}
// The sign is taken from the 64-bit sum: behind the eyes counts as 0, which callers report as a
// division by zero. Otherwise the sum wraps to 32 bits, so 2147483647 + 1 becomes a negative
// denominator. Adding as unsigned keeps that wrap defined.
std::int32_t denominator(const StereoGeometry& g, std::int32_t z) {
    if (static_cast<std::int64_t>(g.view_distance) + z < 0) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(g.view_distance) + static_cast<std::uint32_t>(z));
}
// The final sum can leave 32 bits even when the truncated quotient fits.
std::string checked(long long v) {
    return v < INT32_MIN || v > INT32_MAX ? std::string(errors::invalid_float_op) : std::to_string(v);
}
std::string x(const StereoGeometry& g, std::int32_t x, std::int32_t z, std::int32_t c) {
    const std::int32_t q = denominator(g, z);
    if (q == 0) return errors::division_by_zero;
    // The product fits in 64 bits for all 32-bit inputs and converts to long double exactly, so
    // only the division rounds. The quotient is truncated before x is added.
    const std::string t = trunc_text(static_cast<long double>((static_cast<std::int64_t>(x) - c) * z) / q);
    return t == errors::invalid_float_op ? t : checked(x + std::stoll(t));
}
std::string y(const StereoGeometry& g, std::int32_t y, std::int32_t z) {
    const std::int32_t q = denominator(g, z);
    if (q == 0) return errors::division_by_zero;
    // Here y is added before truncation, in contrast to x, so a negative move with a fraction ends
    // one row lower in number.
    return trunc_text(y + (g.eye_row - y) * z / q);
}
std::string pen(const StereoGeometry& g, std::int32_t s, std::int32_t z) {
    // Behind the eyes the depth is held at -D. The comparison needs the 64-bit sum, as D + z can
    // overflow 32 bits.
    const long double depth =
        static_cast<std::int64_t>(g.view_distance) + z < 0 ? -static_cast<long double>(g.view_distance) : z;
    const long double q = depth * g.persp_factor + g.view_distance;
    if (q == 0) return errors::division_by_zero;
    const long double v = static_cast<long double>(static_cast<std::int64_t>(s) * g.view_distance) / q;
    const std::string t = trunc_text(v);
    if (t == errors::invalid_float_op) return t;
    // The 1 is added to positive quotients only, before the sign is dropped. In 64 bits neither
    // the addition nor the negation can overflow; checked then catches a width of 2^31.
    const long long w = std::stoll(t) + (v > 0 ? 1 : 0);
    return checked(w < 0 ? -w : w);
}

}  // namespace plain80

TEST(Geometry, IntegerProjectionsAgreeWithThe80BitFormulas) {
    std::mt19937_64 rng(2026);
    // Picks a value within 3 of one of the edges, or one from lo to hi. Three of the edges.size()
    // + 3 outcomes go to the range, so with four edges it is 4 in 7 for an edge.
    auto pick = [&](std::initializer_list<std::int64_t> edges, std::int64_t lo, std::int64_t hi) {
        const auto k = std::uniform_int_distribution<std::size_t>(0, edges.size() + 2)(rng);
        if (k < edges.size())
            return *(edges.begin() + static_cast<std::ptrdiff_t>(k)) +
                   std::uniform_int_distribution<std::int64_t>(-3, 3)(rng);
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    // An edge such as INT32_MAX plus 3 no longer fits, so it is clamped instead of wrapping to the
    // other end.
    auto as32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const long double factors[] = {1, 2, -1, 0.1L, 2.5L, 1048575, 1048576, -3};
    for (int i = 0; i < 50000; ++i) {
        ViewerInputs in;
        in.eye_distance = as32(pick({0, 6, INT32_MAX, INT32_MIN}, -100, 100));
        // The cast wraps instead of clamping: 0 - 3 becomes a distance just below 2^32, like a
        // negative number typed by the user.
        in.screen_distance = static_cast<std::uint32_t>(pick({0, 60, 900, 1LL << 31, 0xFFFFFFFF}, 0, 5000));
        in.vert_offset = as32(pick({0, INT32_MAX, INT32_MIN, 1 << 20}, -100, 100));
        in.ppcm = static_cast<std::uint32_t>(pick({0, 1, 38, 0xFFFFFFFF, 1LL << 31}, 0, 200));
        in.width = as32(pick({0, 1280, INT32_MAX}, 1, 5000));
        in.height = as32(pick({0, 1024, 283, INT32_MAX}, 1, 5000));
        in.perspective = true;
        // The factors are taken in turn, so each is tried up to 6250 times.
        in.persp_factor = factors[static_cast<std::size_t>(i) % std::size(factors)];
        StereoGeometry g;
        try {
            g = make_geometry(in);
        } catch (const Error&) {
            continue;  // eye columns beyond 32 bits: no render gets this far
        }
        const std::int32_t x = as32(pick({0, 32767, -32768, INT32_MAX, INT32_MIN}, -40000, 40000));
        const std::int32_t y = as32(pick({0, 65535, -65536, 32767, INT32_MAX}, -40000, 40000));
        // Drawn after the geometry because its edges depend on D: around -D and 1 - D the
        // denominator is near 0, where errors and overflowing quotients occur.
        const std::int32_t z =
            as32(pick({0, -static_cast<std::int64_t>(g.view_distance), 1 - static_cast<std::int64_t>(g.view_distance),
                       32767, -32768, INT32_MAX, INT32_MIN},
                      -40000, 40000));
        const std::int32_t s = as32(pick({0, 1, 32767, -32768}, -300, 300));
        // An empty text means that f threw nothing; f is then called a second time for its value.
        // This relies on f giving the same result on both calls.
        auto text = [](auto f) {
            std::string r = error_text([&] { f(); }, "");
            return r.empty() ? std::to_string(f()) : r;
        };
        // Printed only when an assertion below fails, with all the inputs needed to repeat the
        // case by hand.
        SCOPED_TRACE(testing::Message() << "D " << g.view_distance << " c " << g.left_view_column << " eye row "
                                        << static_cast<double>(g.eye_row) << " factor "
                                        << static_cast<double>(g.persp_factor) << " x " << x << " y " << y << " z " << z
                                        << " s " << s);
        // Both sides must give the same number or the same error text, so one kind of error in
        // place of another also fails.
        ASSERT_EQ(text([&] { return project_x(g, x, z, g.left_view_column); }),
                  plain80::x(g, x, z, g.left_view_column));
        ASSERT_EQ(text([&] { return project_y(g, y, z); }), plain80::y(g, y, z));
        ASSERT_EQ(text([&] { return pen_width_for(g, s, z); }), plain80::pen(g, s, z));
    }
}
