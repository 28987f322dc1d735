#include "core/stereo/render.h"

#include "core/base/errors.h"
#include "core/stereo/depth_merge.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace derovar;

namespace {

using support::kBlank;
using support::point;
using support::triangle;

// The example viewer: a 345 x 283 view, D = 2280, viewpoint columns 286 (left) and
// 58 (right), eye row 141.5.
constexpr int kW = support::example::kWidth, kH = support::example::kHeight;
constexpr int kD = support::example::kViewDistance;

RenderOptions options(bool depth_coded = true) {
    RenderOptions o;
    o.viewer = support::example_viewer();
    o.depth_coded = depth_coded;
    return o;
}

// Dots and lines as the table writes them: their unused vertex slots hold blank names.
r_object dot(const support::PointName& a, int size) { return support::dot(a, size, kBlank); }
r_object line(const support::PointName& a, const support::PointName& b, int size) {
    return support::line(a, b, size, kBlank);
}

RenderResult render(const a_pole_s& scene, const RenderOptions& o = options()) {
    RenderProgress none;
    return render_scene(scene, o, none);
}

std::uint32_t at(const Raster& r, int x, int y) { return static_cast<std::uint32_t>(r.pixel(x, y)); }

bool all_of(const Raster& r, std::uint32_t v) {
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (at(r, x, y) != v) return false;
    return true;
}

TEST(Render, EmptySceneGivesWhitePicturesOfTheViewSize) {
    for (const bool depth_coded : {true, false}) {
        const RenderResult r = render({point("a", 10, 10, 10)}, options(depth_coded));
        for (const Raster* p : {&r.anaglyph, &r.left, &r.right, &r.flat, &r.depth_map}) {
            EXPECT_EQ(p->width(), kW);
            EXPECT_EQ(p->height(), kH);
            EXPECT_TRUE(all_of(*p, kWhite));
        }
    }
}

TEST(Render, PointOfSize4AtDepth0IsABlackDiscWithCodeD) {
    const RenderResult r = render({point("p", 100, 80, 0), dot("p", 4)});
    // A 4-pixel disc around (100, 80): columns and rows 98..101, corners cut.
    for (int y = 78; y <= 81; ++y)
        for (int x = 98; x <= 101; ++x) {
            const bool corner = (x == 98 || x == 101) && (y == 78 || y == 81);
            const std::uint32_t want = corner ? kWhite : kBlack;
            EXPECT_EQ(at(r.anaglyph, x, y), want) << x << "," << y;
            EXPECT_EQ(at(r.left, x, y), want);
            EXPECT_EQ(at(r.right, x, y), want);
            EXPECT_EQ(at(r.flat, x, y), want);
            EXPECT_EQ(at(r.depth_map, x, y), corner ? kWhite : static_cast<std::uint32_t>(kD));
        }
    EXPECT_EQ(at(r.anaglyph, 97, 80), kWhite);
}

TEST(Render, PointSize1LeavesNothingSize3IsADiscAtEachImage) {
    EXPECT_TRUE(all_of(render({point("p", 100, 50, 120), dot("p", 1)}).anaglyph, kWhite));
    const RenderResult r = render({point("p", 100, 50, 120), dot("p", 3)});
    // (100, 50, 120): left image (91, 54), right image (102, 54).
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            EXPECT_EQ(at(r.left, 91 + dx, 54 + dy), kBlack);
            EXPECT_EQ(at(r.right, 102 + dx, 54 + dy), kBlack);
            EXPECT_EQ(at(r.flat, 100 + dx, 50 + dy), kBlack);
            EXPECT_EQ(at(r.anaglyph, 91 + dx, 54 + dy), kAqua);
            EXPECT_EQ(at(r.anaglyph, 102 + dx, 54 + dy), kRed);
            EXPECT_EQ(at(r.depth_map, 102 + dx, 54 + dy), 120u + kD);
        }
    EXPECT_EQ(at(r.left, 93, 54), kWhite);
    EXPECT_EQ(at(r.left, 91, 56), kWhite);
}

// The line (100..200, 50) at depth 100: left image columns 93..196, right image
// 101..204, both on row 53; the end pixels are left out.
const a_pole_s kLineAt100 = {point("a", 100, 50, 100), point("b", 200, 50, 100), line("a", "b", 1)};

TEST(Render, LineAtDepth100IsAquaBlackRedWithItsDepthCode) {
    const RenderResult r = render(kLineAt100);
    for (int x = 90; x <= 210; ++x) {
        const std::uint32_t want = x < 93 || x > 204 ? kWhite : x <= 100 ? kAqua : x <= 196 ? kBlack : kRed;
        EXPECT_EQ(at(r.anaglyph, x, 53), want) << x;
        EXPECT_EQ(at(r.depth_map, x, 53), want == kWhite ? kWhite : 100u + kD) << x;
    }
    EXPECT_EQ(at(r.anaglyph, 150, 52), kWhite);
    EXPECT_EQ(at(r.anaglyph, 150, 54), kWhite);
}

TEST(Render, PlainModeColoursByPresenceAndKeepsDepthMapWhite) {
    const RenderResult r = render(kLineAt100, options(false));
    for (int x = 90; x <= 210; ++x) {
        const std::uint32_t want = x < 93 || x > 204 ? kWhite : x <= 100 ? kAqua : x <= 196 ? kBlack : kRed;
        EXPECT_EQ(at(r.anaglyph, x, 53), want) << x;
    }
    EXPECT_TRUE(all_of(r.depth_map, kWhite));
}

TEST(Render, BlackBackgroundInvertsThePicturesButNotTheDepthMap) {
    RenderOptions o = options();
    o.black_background = true;
    const RenderResult black = render(kLineAt100, o);
    const RenderResult white = render(kLineAt100);
    EXPECT_EQ(at(black.anaglyph, 95, 53), kRed) << "the left image shows red";
    EXPECT_EQ(at(black.anaglyph, 200, 53), kAqua) << "the right image shows aqua";
    EXPECT_EQ(at(black.anaglyph, 150, 53), kWhite);
    EXPECT_EQ(at(black.anaglyph, 10, 10), kBlack);
    EXPECT_EQ(at(black.flat, 150, 50), kWhite);
    EXPECT_EQ(at(black.left, 10, 10), kBlack);
    EXPECT_EQ(black.depth_map, white.depth_map);
}

// Black ink on white seen by one eye only lights exactly the other eye's channels:
// the ink colours for every pair of glasses, worn either way, in both drawing
// modes. The depth map and the inversion for the black background do not depend
// on the glasses.
struct GlassesCase {
    const char* desc;
    WornGlasses glasses;
    std::uint32_t left_only;   // the left image of the line alone
    std::uint32_t right_only;  // the right image alone
};
using support::PrintTo;

class RenderGlasses : public testing::TestWithParam<GlassesCase> {};

TEST_P(RenderGlasses, LineInkTakesTheColoursOfTheGlasses) {
    const GlassesCase& c = GetParam();
    for (const bool depth_coded : {true, false}) {
        RenderOptions o = options(depth_coded);
        o.glasses = c.glasses;
        const RenderResult r = render(kLineAt100, o);
        o.black_background = true;
        const RenderResult black = render(kLineAt100, o);
        for (int x = 90; x <= 210; ++x) {
            const std::uint32_t want = x < 93 || x > 204 ? kWhite
                                       : x <= 100        ? c.left_only
                                       : x <= 196        ? kBlack
                                                         : c.right_only;
            ASSERT_EQ(at(r.anaglyph, x, 53), want) << x << (depth_coded ? " depth-coded" : " plain");
            ASSERT_EQ(at(black.anaglyph, x, 53), ~want & kWhite) << x << (depth_coded ? " depth-coded" : " plain");
        }
        EXPECT_EQ(r.depth_map, render(kLineAt100, options(depth_coded)).depth_map);
        EXPECT_EQ(black.depth_map, r.depth_map);
        EXPECT_EQ(r.left, render(kLineAt100, options(depth_coded)).left) << "the stereo pictures stay black on white";
    }
}

constexpr std::uint32_t kGreen = 0x00FF00, kMagenta = 0xFF00FF, kBlue = 0xFF0000, kYellow = 0x00FFFF;

INSTANTIATE_TEST_SUITE_P(Table, RenderGlasses,
                         testing::Values(GlassesCase{"red_cyan", {Glasses::RedCyan, false}, kAqua, kRed},
                                         GlassesCase{"red_cyan_swapped", {Glasses::RedCyan, true}, kRed, kAqua},
                                         GlassesCase{"green_magenta", {Glasses::GreenMagenta, false}, kMagenta, kGreen},
                                         GlassesCase{
                                             "green_magenta_swapped", {Glasses::GreenMagenta, true}, kGreen, kMagenta},
                                         GlassesCase{"amber_blue", {Glasses::AmberBlue, false}, kBlue, kYellow},
                                         GlassesCase{"amber_blue_swapped", {Glasses::AmberBlue, true}, kYellow, kBlue}),
                         support::case_name);

// The colour of every pixel follows from which line covers it in which picture:
// each line rendered alone tells where its images lie; in the crossing the nearer
// line (depth 50) is painted last in each picture and the merge rule decides.
TEST(Render, CrossingLinesTakeTheColourOfTheNearerPicture) {
    const a_pole_s near_line = {point("a", 120, 40, 50), point("b", 180, 200, 50), line("a", "b", 2)};
    const a_pole_s far_line = {point("c", 60, 120, 60), point("d", 260, 110, 60), line("c", "d", 2)};
    a_pole_s both = near_line;
    both.insert(both.end(), far_line.begin(), far_line.end());
    const RenderResult n = render(near_line), f = render(far_line), r = render(both);
    auto in_left = [](const Raster& a, int x, int y) { return at(a, x, y) == kAqua || at(a, x, y) == kBlack; };
    auto in_right = [](const Raster& a, int x, int y) { return at(a, x, y) == kRed || at(a, x, y) == kBlack; };
    int decided_by_depth = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t l = in_left(n.anaglyph, x, y) ? 50 + kD : in_left(f.anaglyph, x, y) ? 60 + kD : kWhite;
            const std::uint32_t rr = in_right(n.anaglyph, x, y)   ? 50 + kD
                                     : in_right(f.anaglyph, x, y) ? 60 + kD
                                                                  : kWhite;
            const MergedPixel m = merge_values(l, rr);
            ASSERT_EQ(at(r.anaglyph, x, y), m.anaglyph) << x << "," << y;
            ASSERT_EQ(at(r.depth_map, x, y), m.writes_depth ? m.depth : kWhite) << x << "," << y;
            decided_by_depth += l != kWhite && rr != kWhite && l != rr;
        }
    EXPECT_GT(decided_by_depth, 0) << "the scene must exercise the depth decision";
}

TEST(Render, DashedLineGapsEraseFartherDrawingAndMinus3IsSolid) {
    // A wide far line under a dashed near one, along the same row of the flat picture.
    const a_pole_s scene = {point("a", 20, 30, 200), point("b", 300, 30, 200), line("a", "b", 5),
                            point("c", 40, 30, 100), point("d", 280, 30, 100), line("c", "d", -1),
                            point("e", 40, 150, 10), point("f", 280, 150, 10), line("e", "f", -3)};
    const RenderResult r = render(scene);
    int holes = 0;
    for (int x = 40; x < 100; ++x) holes += at(r.flat, x, 30) == kWhite;
    EXPECT_GT(holes, 0) << "gaps of the dashed line are white over the wide line";
    EXPECT_EQ(at(r.flat, 30, 30), kBlack);
    for (int x = 40; x <= 280; ++x)
        for (int y = 149; y <= 151; ++y) ASSERT_EQ(at(r.flat, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(at(r.flat, 100, 148), kWhite);

    const RenderResult plain = render(scene, options(false));
    for (int x = 40; x < 280; ++x) ASSERT_EQ(at(plain.flat, x, 30), kBlack) << "plain gaps are black";
}

TEST(Render, PlainTriangleInheritsThePenWidthOfTheFigureBefore) {
    const a_pole_s tri = {point("a", 100, 100, 10), point("b", 200, 100, 10), point("c", 100, 200, 10),
                          triangle("a", "b", "c")};
    a_pole_s after_line = {point("x", 10, 270, 10), point("y", 300, 270, 10), line("x", "y", 5)};
    after_line.insert(after_line.end(), tri.begin(), tri.end());
    const RenderResult first = render(tri, options(false));
    const RenderResult wide = render(after_line, options(false));
    EXPECT_EQ(at(first.flat, 150, 150), kBlack) << "filled";
    EXPECT_EQ(at(first.flat, 98, 150), kWhite) << "1-pixel outline";
    EXPECT_EQ(at(wide.flat, 98, 150), kBlack) << "5-pixel outline";
    EXPECT_EQ(at(wide.flat, 97, 150), kWhite);
    EXPECT_EQ(at(wide.flat, 150, 150), kBlack);
}

TEST(Render, FailingSegmentIsSkippedInDepthModeButEndsAPlainRender) {
    // A point at depth -D divides by zero when projected.
    const a_pole_s scene = {point("a", 50, 50, -kD), dot("a", 3), point("b", 200, 100, 10), dot("b", 3)};
    const RenderResult r = render(scene);
    EXPECT_EQ(at(r.flat, 50, 50), kBlack) << "the flat stroke came before the failure";
    EXPECT_EQ(at(r.depth_map, 200, 100), 10u + kD) << "the next segment still draws";
    EXPECT_THROW(render(scene, options(false)), Error);
}

// Figures with a vertex behind the eyes (z + D < 0) count as lying in the eyes'
// plane: depth-coded drawing skips them as it skips a depth of -D (a flat stroke
// drawn before the projection stays), plain drawing stops with the division error.
// Drawn through the viewpoint they would come out mirrored, with depth codes that
// wrap to just below white and blot out what lies behind them.
struct BehindCase {
    const char* desc;
    a_pole_s figures;  // over the far line below, each with something behind the eyes
};

class BehindTheEyes : public testing::TestWithParam<BehindCase> {};

// A far horizontal line across the middle, which the mirrored figures would cover.
const a_pole_s kFarLine = {point("f", 20, 140, 300), point("g", 320, 140, 300), line("f", "g", 3)};

TEST_P(BehindTheEyes, DepthModeSkipsThemAndPlainModeStops) {
    a_pole_s scene = kFarLine;
    scene.insert(scene.end(), GetParam().figures.begin(), GetParam().figures.end());
    const RenderResult with = render(scene), without = render(kFarLine);
    EXPECT_EQ(with.left, without.left);
    EXPECT_EQ(with.right, without.right);
    EXPECT_EQ(with.anaglyph, without.anaglyph);
    EXPECT_EQ(with.depth_map, without.depth_map);
    EXPECT_EQ(error_text([&] { render(scene, options(false)); }), errors::division_by_zero);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, BehindTheEyes,
    testing::Values(BehindCase{"dot_just_behind", {point("p", 170, 140, -kD - 1), dot("p", 9)}},
                    BehindCase{"dot_far_behind", {point("p", 100, 100, -32768), dot("p", 40)}},
                    BehindCase{"line_wholly_behind",
                               {point("p", 60, 100, -kD - 300), point("q", 280, 180, -kD - 5), line("p", "q", 20)}},
                    BehindCase{"label_behind", {support::label("p", 150, 130, -kD - 2, 40, QStringLiteral("WWWW"))}},
                    BehindCase{"triangle_with_one_vertex_behind",
                               {point("p", 60, 100, 10), point("q", 280, 100, 10), point("r", 170, 200, -kD - 1),
                                triangle("p", "q", "r")}}),
    support::case_name);

TEST(Render, LineFromBehindTheEyesIsDrawnFromTheEyePlaneOn) {
    // Depths -32768 .. 40: the slices from -32768 to -D are skipped in both eyes'
    // pictures (their flat strokes are drawn); the rest are drawn as ever, so every
    // depth code lies between 1 (one unit in front of the eyes) and 40 + D.
    const a_pole_s crossing = {point("a", 100, 60, -32768), point("b", 300, 200, 40), line("a", "b", 1)};
    const RenderResult r = render(crossing);
    int drawn = 0;
    for (const std::uint32_t v : r.depth_map.words()) {
        const std::uint32_t code = v & kColourMask;
        if (code == kWhite) continue;
        ++drawn;
        ASSERT_GE(code, 1u);
        ASSERT_LE(code, 40u + kD);
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(at(r.flat, 100, 60), kBlack);
    EXPECT_EQ(error_text([&] { render(crossing, options(false)); }), errors::division_by_zero);
}

// With the eyes 16,777,205 pixels from the screen, a line at depth 10 has the code
// 0xFFFFFF, white, which reads as nothing, and one at depth 20 the code 0x1000009,
// which 24 bits would wrap to 9, nearer than anything. Such far codes stay just
// below white instead, behind the nearer line at depth 5 that crosses them.
TEST(Render, DepthCodesNeverReachWhite) {
    RenderOptions o = options();
    o.viewer.ppcm = 1;
    o.viewer.screen_distance = 0xFFFFFF - 10;
    const a_pole_s scene = {point("a", 50, 60, 10),  point("b", 300, 60, 10),  line("a", "b", 3),
                            point("c", 50, 100, 20), point("d", 300, 100, 20), line("c", "d", 3),
                            point("e", 170, 20, 5),  point("f", 170, 250, 5),  line("e", "f", 3)};
    const RenderResult r = render(scene, o);
    EXPECT_EQ(at(r.anaglyph, 100, 60), kBlack);
    EXPECT_EQ(at(r.depth_map, 100, 60), 0xFFFFFEu);
    EXPECT_EQ(at(r.depth_map, 100, 100), 0xFFFFFEu);
    EXPECT_EQ(at(r.depth_map, 170, 100), 0xFFFFFAu);
}

struct Recorder : RenderProgress {
    std::vector<RenderPoint> points;
    int maximum = -1;
    std::vector<int> positions;
    std::function<void(RenderPoint)> inside;
    void pending_events(RenderPoint p) override {
        points.push_back(p);
        if (inside) inside(p);
    }
    void progress_maximum(int m) override { maximum = m; }
    void progress(int p) override { positions.push_back(p); }
};

TEST(Render, ReportsItsPointsAndProgress) {
    Recorder depth;
    render_scene(kLineAt100, options(), depth);
    EXPECT_EQ(depth.points, (std::vector<RenderPoint>{RenderPoint::Assembled, RenderPoint::Prepared,
                                                      RenderPoint::Sorted, RenderPoint::Drawn, RenderPoint::Merged}));
    EXPECT_EQ(depth.maximum, (kW - 1) / 10);
    ASSERT_FALSE(depth.positions.empty());
    EXPECT_EQ(depth.positions.front(), 0);
    EXPECT_EQ(depth.positions.back(), (kW - 1) / 10);
    EXPECT_TRUE(std::is_sorted(depth.positions.begin(), depth.positions.end()));

    Recorder plain;
    render_scene(kLineAt100, options(false), plain);
    EXPECT_EQ(plain.points, (std::vector<RenderPoint>{RenderPoint::Assembled, RenderPoint::Prepared}));
    EXPECT_EQ(plain.maximum, -1);
}

// Another render run from a pending-events point finishes before the outer one
// goes on, and neither disturbs the other.
TEST(Render, NestedRenderDoesNotDisturbTheOuterOne) {
    const a_pole_s other = {point("p", 100, 80, 0), dot("p", 4)};
    Recorder outer;
    RenderResult inner;
    outer.inside = [&](RenderPoint p) {
        if (p == RenderPoint::Drawn) inner = render(other);
    };
    const RenderResult r = render_scene(kLineAt100, options(), outer);
    EXPECT_EQ(r.anaglyph, render(kLineAt100).anaglyph);
    EXPECT_EQ(r.depth_map, render(kLineAt100).depth_map);
    EXPECT_EQ(inner.anaglyph, render(other).anaglyph);
}

}  // namespace
