// The plain drawing keeps first writes and passes over strokes that fall where
// everything is black already; since every plain write is black it must give
// exactly the pictures of overwriting every pixel each figure reaches. Random
// lists of dots, solid and dashed lines, wide pens and filled triangles (labels
// are left out: they take the same path in both, through the fonts) over small
// pictures, so that strokes pile up, tiles fill and the skipping paths run.
#include "core/stereo/geometry.h"
#include "core/stereo/render.h"
#include "support/cases.h"
#include "support/example_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

struct Case {
    const char* desc;
    int w, h;     // the left picture; the flat and right ones differ now and then
    int spread;   // how far coordinates reach around the picture
    int max_pen;  // largest |size| of lines and dots
    bool perspective;
    int figures;          // per list
    int scenes = 40;      // lists drawn
    bool failing = true;  // now and then a figure whose projection fails
    bool local = false;   // every figure within a few pixels of its first corner
};

r_figure random_figure(std::mt19937& rng, const Case& c, int d) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto coord = [&](int size) { return static_cast<std::int16_t>(pick(-c.spread, size + c.spread)); };
    auto depth = [&] { return static_cast<std::int16_t>(pick(-d / 2, d - 1)); };
    auto size = [&] {
        // Thin and dashed pens often, wide ones of every width up to the case's.
        if (pick(0, 9) < 4) return static_cast<std::int16_t>(pick(-1, 1));
        return static_cast<std::int16_t>(pick(-c.max_pen, c.max_pen));
    };
    r_figure f;
    const int roll = pick(0, 9);
    if (roll < 2) {
        f = {kDot, coord(c.w), 0, 0, coord(c.h), 0, 0, depth(), 0, size()};
    } else if (roll < 4) {
        // The corners near each other or anywhere: slivers, small and huge triangles.
        f.kind = kTriangle;
        f.x1 = coord(c.w), f.y1 = coord(c.h), f.z1 = depth();
        const bool small = c.local || pick(0, 1) == 0;
        f.x2 = small ? static_cast<std::int16_t>(f.x1 + pick(-6, 6)) : coord(c.w);
        f.y2 = small ? static_cast<std::int16_t>(f.y1 + pick(-6, 6)) : coord(c.h);
        f.x3 = small ? static_cast<std::int16_t>(f.x1 + pick(-6, 6)) : coord(c.w);
        f.y3 = small ? static_cast<std::int16_t>(f.y1 + pick(-6, 6)) : coord(c.h);
        f.z2 = depth(), f.z3 = depth();
    } else {
        f.kind = kLine;
        f.x1 = coord(c.w), f.y1 = coord(c.h), f.z1 = depth();
        f.x2 = c.local || pick(0, 1) ? static_cast<std::int16_t>(f.x1 + pick(-3, 3)) : coord(c.w);
        f.y2 = c.local || pick(0, 1) ? static_cast<std::int16_t>(f.y1 + pick(-3, 3)) : coord(c.h);
        f.z2 = depth();
        f.z3 = size();
    }
    return f;
}

class PlainDrawing : public testing::TestWithParam<Case> {};

TEST_P(PlainDrawing, KeepingFirstWritesEqualsOverwriting) {
    const Case c = GetParam();
    std::mt19937 rng(20261216);
    int failures = 0;
    for (int n = 0; n < c.scenes; ++n) {
        ViewerInputs in =
            support::example_viewer({.persp_factor = 1, .perspective = c.perspective, .width = c.w, .height = c.h});
        in.vert_offset = std::uniform_int_distribution<int>(-3, 3)(rng);
        if (c.perspective && n % 2 == 1) in.persp_factor = 2.5L;
        const StereoGeometry g = make_geometry(in);
        figure_list figures;
        for (int i = 0; i < c.figures; ++i) figures.push_back(random_figure(rng, c, g.view_distance));
        if (c.failing && n % 4 == 3) {
            // A dot in the eyes' plane: its projection divides by zero, in the eyes'
            // pictures only, somewhere down the list.
            const auto at = std::uniform_int_distribution<std::size_t>(0, figures.size())(rng);
            const r_figure eye_plane{kDot, 5, 0, 0, 5, 0, 0, static_cast<std::int16_t>(-g.view_distance), 0, 3};
            figures.insert(figures.begin() + static_cast<std::ptrdiff_t>(at), eye_plane);
        }

        const int fw = n % 3 == 0 ? c.w / 2 : c.w, rh = n % 4 == 0 ? c.h + 7 : c.h;
        Raster plain_flat(fw, c.h), plain_left(c.w, c.h), plain_right(c.w, rh);
        Raster flat(fw, c.h), left(c.w, c.h), right(c.w, rh);
        std::string plain_error, error;
        std::size_t plain_failed = 0, failed = 0;
        try {
            draw_plain(figures, g, 96, plain_flat, plain_left, plain_right, PlainWrites::Overwrite, &plain_failed);
        } catch (const std::exception& e) {
            plain_error = e.what();
        }
        try {
            draw_plain(figures, g, 96, flat, left, right, PlainWrites::KeepFirst, &failed);
        } catch (const std::exception& e) {
            error = e.what();
        }
        SCOPED_TRACE(testing::Message() << c.desc << " list " << n << " (" << figures.size() << " figures)");
        ASSERT_EQ(error, plain_error);
        if (!error.empty()) {
            ASSERT_EQ(failed, plain_failed) << "the failing figure";
        }
        failures += !error.empty();
        ASSERT_EQ(flat.words(), plain_flat.words());
        ASSERT_EQ(left.words(), plain_left.words());
        ASSERT_EQ(right.words(), plain_right.words());
    }
    if (c.failing) {
        EXPECT_GT(failures, 0) << "no list failed: the failing path went untried";
    }
}

INSTANTIATE_TEST_SUITE_P(RandomLists, PlainDrawing,
                         testing::Values(Case{"thin_and_dashed", 64, 48, 20, 1, false, 30},
                                         Case{"wide_pens_fill_the_picture", 48, 40, 30, 60, false, 12},
                                         Case{"perspective_pens", 80, 60, 40, 25, true, 20},
                                         Case{"several_words_per_row", 200, 90, 60, 40, true, 24},
                                         Case{"far_outside", 40, 30, 3000, 4000, true, 10},
                                         Case{"one_pixel_high", 50, 1, 5, 4, false, 12},
                                         // Enough figures to write whole tiles through,
                                         // which later strokes and polygons pass over.
                                         Case{"many_figures_fill_tiles", 130, 70, 10, 8, false, 300},
                                         // A long list is drawn a picture to a thread;
                                         // overwriting draws the three on one. Small
                                         // figures, so that the pictures stay far from full.
                                         Case{"picture_per_thread", 1200, 900, 30, 4, true, 20500, 3, false, true}),
                         support::case_name);

}  // namespace
