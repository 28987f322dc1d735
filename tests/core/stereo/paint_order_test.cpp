// Depth-coded painting near to far, keeping first writes and skipping strokes that
// cannot write, must give exactly the pictures of the plain far-to-near painting.
// Random scenes of lines, dots and labels (labels need fonts, hence this binary)
// over small pictures, so that pieces pile up, pictures fill and strokes repeat.
#include "core/base/cp1251.h"
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"
#include "core/stereo/render.h"
#include "support/cases.h"
#include "support/example_viewer.h"

#include <gtest/gtest.h>

#include <random>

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
    const int kind = pick(c.labels ? 0 : 1, 9);
    if (kind == 0) {  // a label of the point "P" plus a letter
        f.kind = 0;
        f.x1 = coord(c.w), f.y1 = coord(c.h), f.z1 = depth();
        f.x2 = pair_code('P', static_cast<unsigned char>(pick('A', 'Z')));
        f.y2 = f.z2 = f.x3 = f.y3 = pair_code(' ', ' ');
        f.z3 = static_cast<std::int16_t>(pick(0, 4) == 0 ? pick(-90, 90) : pick(-14, 14));
    } else if (kind == 1) {
        f = {1, coord(c.w), 0, 0, coord(c.h), 0, 0, depth(), 0, size()};
        f.x2 = f.x1, f.y2 = f.y1, f.z2 = f.z1;
    } else {
        f.kind = 2;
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
