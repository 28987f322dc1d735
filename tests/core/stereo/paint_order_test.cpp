// Depth-coded painting near to far, keeping first writes and skipping strokes that
// cannot write, must give exactly the pictures of the plain far-to-near painting.
// Random scenes of lines, dots and labels (labels need fonts, hence this binary)
// over small pictures, so that pieces pile up, pictures fill and strokes repeat.
#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"
#include "core/stereo/geometry.h"
#include "core/stereo/render.h"
#include "support/cases.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

struct Case {
    const char* desc;
    int w, h;     // anaglyph view; flat and right pictures get their own sizes below
    int spread;   // how far coordinates reach around the picture
    int max_pen;  // largest |size| of lines and dots
    bool perspective;
    int segments;  // figures per scene
    bool labels = true;
    int scenes = 60;
};

r_figure random_figure(std::mt19937& rng, const Case& c, int d) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto coord = [&](int size) { return static_cast<std::int16_t>(pick(-c.spread, size + c.spread)); };
    auto depth = [&] {
        // Mostly shallow depths, sometimes at or beyond -D (those segments fail to project).
        const int r = pick(0, 19);
        if (r == 0) return static_cast<std::int16_t>(-d);
        if (r == 1) return static_cast<std::int16_t>(pick(-d - 50, -d + 50));
        return static_cast<std::int16_t>(pick(-d / 2, d));
    };
    auto size = [&] {
        const int r = pick(0, 9);
        if (r < 3) return static_cast<std::int16_t>(pick(-1, 1));  // thin, dashed
        return static_cast<std::int16_t>(pick(-c.max_pen, c.max_pen));
    };
    r_figure f;
    // One in ten a label (when the case has them), one a dot, the others lines.
    const int roll = pick(c.labels ? 0 : 1, 9);
    if (roll == 0) {  // a label of the point "P" plus a letter
        f.kind = kNamedPoint;
        f.x1 = coord(c.w), f.y1 = coord(c.h), f.z1 = depth();
        f.x2 = pair_code('P', static_cast<unsigned char>(pick('A', 'Z')));
        f.y2 = f.z2 = f.x3 = f.y3 = kBlankPair;
        f.z3 = static_cast<std::int16_t>(pick(0, 4) == 0 ? pick(-90, 90) : pick(-14, 14));
    } else if (roll == 1) {
        f = {kDot, coord(c.w), 0, 0, coord(c.h), 0, 0, depth(), 0, size()};
        f.x2 = f.x1, f.y2 = f.y1, f.z2 = f.z1;
    } else {
        f.kind = kLine;
        f.x1 = coord(c.w), f.y1 = coord(c.h), f.z1 = depth();
        // Short lines in depth give few slices, long ones many repeated strokes.
        f.x2 = pick(0, 1) ? static_cast<std::int16_t>(f.x1 + pick(-3, 3)) : coord(c.w);
        f.y2 = pick(0, 1) ? static_cast<std::int16_t>(f.y1 + pick(-3, 3)) : coord(c.h);
        f.z2 = static_cast<std::int16_t>(std::clamp(f.z1 + pick(-300, 300), -32768, 32767));
        f.z3 = size();
    }
    return f;
}

class PaintOrder_ : public testing::TestWithParam<Case> {};

TEST_P(PaintOrder_, NearToFarKeepingFirstWritesEqualsFarToNearOverwriting) {
    const Case c = GetParam();
    std::mt19937 rng(20261215);
    for (int n = 0; n < c.scenes; ++n) {
        ViewerInputs in =
            support::example_viewer({.persp_factor = 1, .perspective = c.perspective, .width = c.w, .height = c.h});
        in.vert_offset = std::uniform_int_distribution<int>(-3, 3)(rng);
        if (c.perspective && n % 2 == 1) in.persp_factor = 2.5L;
        const StereoGeometry g = make_geometry(in);
        figure_list figures;
        for (int i = 0; i < c.segments; ++i) figures.push_back(random_figure(rng, c, g.view_distance));
        figure_list segments = build_segments(figures, g.view_distance);
        sort_segments(segments);

        // The flat and right pictures differ in size from the left one now and then.
        const int fw = n % 3 == 0 ? c.w / 2 : c.w, rh = n % 4 == 0 ? c.h + 7 : c.h;
        Raster plain_flat(fw, c.h), plain_left(c.w, c.h), plain_right(c.w, rh);
        Raster flat(fw, c.h), left(c.w, c.h), right(c.w, rh);
        paint_segments(segments, g, 96, plain_flat, plain_left, plain_right, PaintOrder::FarthestFirst);
        paint_segments(segments, g, 96, flat, left, right, PaintOrder::NearestFirst);
        SCOPED_TRACE(testing::Message() << c.desc << " scene " << n << " (" << segments.size() << " segments)");
        ASSERT_EQ(flat.words(), plain_flat.words());
        ASSERT_EQ(left.words(), plain_left.words());
        ASSERT_EQ(right.words(), plain_right.words());
    }
}

INSTANTIATE_TEST_SUITE_P(RandomScenes, PaintOrder_,
                         testing::Values(Case{"thin_and_narrow", 64, 48, 20, 6, false, 12},
                                         Case{"wide_pens_fill_the_picture", 48, 40, 30, 60, false, 10},
                                         Case{"perspective_pens", 80, 60, 40, 25, true, 12},
                                         Case{"several_words_per_row", 200, 90, 60, 40, true, 14},
                                         Case{"far_outside", 40, 30, 3000, 4000, true, 8},
                                         Case{"one_pixel_high", 50, 1, 5, 4, false, 10},
                                         // Enough lines to write whole 64-pixel tiles through,
                                         // which later thin and wide strokes pass over.
                                         Case{"many_lines_fill_tiles", 130, 40, 10, 8, false, 200},
                                         // Long lists without labels are painted a picture
                                         // to a thread where there are cores for it.
                                         Case{"picture_per_thread", 200, 120, 30, 6, true, 400, false, 4}),
                         support::case_name);

}  // namespace

// Long lists without labels are drawn a picture to a thread where there are cores;
// one label, placed where it draws nothing, keeps the same list on one thread.
// Both ways give the same pictures in both modes, and a plain render that fails
// reports the failure of the first failing figure either way.
namespace {

// Short figures along random walks, so that the pictures stay far from full.
a_pole_s busy_scene(std::mt19937& rng, int figures, int d, bool failing) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    a_pole_s s;
    std::vector<support::PointName> names;
    int x = 300, y = 200;
    for (int i = 0; i < 4000; ++i) {
        names.push_back(support::raw_name(1, 0, static_cast<std::int16_t>(i)));
        x = std::clamp(x + pick(-8, 8), -20, 620), y = std::clamp(y + pick(-8, 8), -20, 420);
        s.push_back(support::point(names.back(), x, y, pick(-30, 30)));
    }
    for (int i = 0; i < figures; ++i) {
        const int at = pick(0, 3996), roll = pick(0, 9), size = pick(-2, 4) == 0 ? 0 : pick(-3, 5);
        auto name = [&](int k) { return names[static_cast<std::size_t>(at + k)]; };
        if (roll == 0)
            s.push_back(support::triangle(name(0), name(1), name(3)));
        else if (roll == 1)
            s.push_back(support::dot(name(0), size == 0 ? 1 : size, support::kBlank));
        else
            s.push_back(support::line(name(0), name(pick(1, 3)), size == 0 ? 1 : size, support::kBlank));
    }
    if (failing) {
        // Half way down the list a line whose far end overflows the eyes' projections
        // (a depth just in front of the eyes, 128,000 columns from the viewpoints);
        // further down one
        // from the eyes' plane, where the pen width divides by zero in every picture.
        const support::PointName near = support::raw_name(2, 0, 0), eye = support::raw_name(2, 0, 1);
        s.push_back(support::point(near, -32768, 10, 1 - d));
        s.push_back(support::point(eye, 10, 10, -d));
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2),
                 support::line(names[0], near, 1, support::kBlank));
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.size() * 3 / 4),
                 support::line(eye, names[1], 1, support::kBlank));
    }
    return s;
}

TEST(PicturePerThread, GivesThePicturesOfOneThread) {
    std::mt19937 rng(16);
    for (const bool coded : {true, false})
        for (const bool failing : {false, true}) {
            RenderOptions o;
            o.viewer = support::example_viewer({.persp_factor = 1, .perspective = true, .width = 600, .height = 400});
            o.viewer.screen_distance = 800;  // D = 30400: depths of 16 bits reach the eyes' plane
            o.viewer.eye_distance = 5000;    // the left viewpoint 95,300 columns right
            o.depth_coded = coded;
            const a_pole_s threads = busy_scene(rng, 24000, make_geometry(o.viewer).view_distance, failing);
            a_pole_s one = threads;
            one.push_back(support::label(support::raw_name(3, 0, 0), -30000, -30000, 0, 1, QStringLiteral("  ")));
            SCOPED_TRACE(testing::Message() << (coded ? "depth-coded" : "plain") << (failing ? ", failing" : ""));
            RenderProgress quiet;
            std::string threads_error, one_error;
            RenderResult a, b;
            try {
                a = render_scene(threads, o, quiet);
            } catch (const std::exception& e) {
                threads_error = e.what();
            }
            try {
                b = render_scene(one, o, quiet);
            } catch (const std::exception& e) {
                one_error = e.what();
            }
            EXPECT_EQ(threads_error, one_error);
            EXPECT_EQ(threads_error, failing && !coded ? errors::invalid_float_op : "");
            EXPECT_EQ(a.flat.words(), b.flat.words());
            EXPECT_EQ(a.left.words(), b.left.words());
            EXPECT_EQ(a.right.words(), b.right.words());
            EXPECT_EQ(a.anaglyph.words(), b.anaglyph.words());
        }
}

}  // namespace
