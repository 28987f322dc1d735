/*
 * Turns scene objects into a left-eye, a right-eye and a flat picture, and combines the two eye
 * pictures into an anaglyph. The depth-coded path cuts the figures into segments, sorts them,
 * draws them with depths as colours and merges the eye pictures into the anaglyph and the depth
 * map. The plain path draws the figures in list order in black and leaves the depth map white.
 * Both draw through one Drawing, whose pen state carries over between figures, so the order of the
 * list affects the result.
 */
#include "core/render.h"

#include "core/composer.h"
#include "core/depth_order.h"
#include "core/figures.h"
#include "core/labels.h"
#include "core/rasterizer.h"

#include <exception>

namespace derovar {

namespace {

// The three drawing pictures of one render. Pen width and style are the same for
// all three and persist from figure to figure; colours are set per picture.
struct Drawing {
    // On the depth-coded path left and right hold depth codes, while flat is drawn in black on
    // both paths.
    Raster left, right, flat;
    const StereoGeometry& g;
    double ppi;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    std::uint32_t fill = kWhite;

    [[nodiscard]] Point left_image(int x, int y, int z) const {
        return {project_x(g, x, z, g.left_view_column), project_y(g, y, z)};
    }
    [[nodiscard]] Point right_image(int x, int y, int z) const {
        return {project_x(g, x, z, g.right_view_column), project_y(g, y, z)};
    }
    [[nodiscard]] Pen pen(std::uint32_t colour) const { return {colour, width, style}; }

    // Labels keep their size at every depth; only the top left corner is projected.
    void label(const r_figure& s, std::uint32_t value) {
        const LabelSetter setter(label_text(s), s.z3, ppi);
        const Point l = left_image(s.x1, s.y1, s.z1);
        // The row does not depend on the eye, so the left picture's is reused.
        const Point r{project_x(g, s.x1, s.z1, g.right_view_column), l.y};
        const LabelTarget targets[] = {{&flat, {s.x1, s.y1}, kBlack}, {&left, l, value}, {&right, r, value}};
        setter.draw(targets);
    }
};

// The sum is taken in 64 bits so that it cannot overflow an int: z = -100 at view distance 500
// gives code 400.
std::uint32_t depth_code(const StereoGeometry& g, int z) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(z) + g.view_distance);
}

// Far to near: later strokes overwrite, so each pixel ends with the code of the
// nearest piece covering it.
void draw_depth_coded(Drawing& d, const figure_list& segments) {
    // Walked backwards, so sort_segments must have put the nearest piece first.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const r_figure& s = *it;
        try {
            if (s.kind != 0) {
                d.width = pen_width_for(d.g, s.z3, s.z1);
                // For a line z3 carries the pen width, not a depth, and a value below 1 selects
                // dashes.
                d.style = s.z3 < 1 ? PenStyle::Dashed : PenStyle::Solid;
                stroke(d.flat, {s.x1, s.y1}, {s.x2, s.y2}, d.pen(kBlack), d.fill);
                const std::uint32_t code = depth_code(d.g, s.z1);
                // Both ends are projected at z1, the depth the code is made from, and z2 is not
                // used. The fill is still white here, so dash gaps erase farther strokes to white.
                stroke(d.left, d.left_image(s.x1, s.y1, s.z1), d.left_image(s.x2, s.y2, s.z1), d.pen(code), d.fill);
                stroke(d.right, d.right_image(s.x1, s.y1, s.z1), d.right_image(s.x2, s.y2, s.z1), d.pen(code), d.fill);
            } else {
                d.label(s, depth_code(d.g, s.z1));
            }
        } catch (const std::exception&) {
            // A failing segment is left as far as it got; the others still draw.
        }
    }
}

void draw_plain(Drawing& d, const figure_list& figures) {
    d.fill = kBlack;
    for (const r_figure& f : figures) {
        // Skipped before any pen state changes, so the next figure inherits from the last one in
        // range.
        if (!figure_in_range(f, d.g.view_distance)) continue;
        if (f.kind == 0) {
            d.label(f, kBlack);
            continue;
        }
        // A triangle's z3 is the depth of its third corner, so it keeps the width of the figure
        // before it, or 1 if none has set one.
        if (f.kind != 3) d.width = pen_width_for(d.g, f.z3, f.z1);
        switch (f.kind) {
        case 1:  // the style is whatever the figure before left
            // A point is a stroke with equal ends, so it shows only when the pen is wider than 1.
            stroke(d.flat, {f.x1, f.y1}, {f.x1, f.y1}, d.pen(kBlack), d.fill);
            stroke(d.left, d.left_image(f.x1, f.y1, f.z1), d.left_image(f.x1, f.y1, f.z1), d.pen(kBlack), d.fill);
            stroke(d.right, d.right_image(f.x1, f.y1, f.z1), d.right_image(f.x1, f.y1, f.z1), d.pen(kBlack), d.fill);
            break;
        case 2:
            d.style = f.z3 > 0 ? PenStyle::Solid : PenStyle::Dashed;
            stroke(d.flat, {f.x1, f.y1}, {f.x2, f.y2}, d.pen(kBlack), d.fill);
            // Unlike a depth-coded segment, a plain line projects each end at its own depth.
            stroke(d.left, d.left_image(f.x1, f.y1, f.z1), d.left_image(f.x2, f.y2, f.z2), d.pen(kBlack), d.fill);
            stroke(d.right, d.right_image(f.x1, f.y1, f.z1), d.right_image(f.x2, f.y2, f.z2), d.pen(kBlack), d.fill);
            break;
        case 3: {
            // Triangle rows use the vertex rounding: offset truncated, then added.
            const int xs[3] = {f.x1, f.x2, f.x3}, ys[3] = {f.y1, f.y2, f.y3}, zs[3] = {f.z1, f.z2, f.z3};
            Point fl[3], le[3], ri[3];
            for (int i = 0; i < 3; ++i) {
                fl[i] = {xs[i], ys[i]};
                const int row = project_y_vertex(d.g, ys[i], zs[i]);
                le[i] = {project_x(d.g, xs[i], zs[i], d.g.left_view_column), row};
                ri[i] = {project_x(d.g, xs[i], zs[i], d.g.right_view_column), row};
            }
            fill_polygon(d.left, le, d.pen(kBlack), kBlack);
            fill_polygon(d.right, ri, d.pen(kBlack), kBlack);
            fill_polygon(d.flat, fl, d.pen(kBlack), kBlack);
            break;
        }
        // Other kinds draw nothing, but the width set above still carries over to a triangle that
        // follows.
        default:
            break;
        }
    }
}

// A negative size means the viewer's own; 0 is taken as given.
int size_or(int v, int fallback) { return v < 0 ? fallback : v; }

}  // namespace

RenderResult render_scene(const a_pole_s& objects, const RenderOptions& options, RenderProgress& progress) {
    figure_list figures = assemble_figures(objects);
    progress.pending_events(RenderPoint::Assembled);

    const StereoGeometry g = make_geometry(options.viewer);
    const int w = std::max(options.viewer.width, 0), h = std::max(options.viewer.height, 0);

    RenderResult out;
    Drawing d{Raster(size_or(options.left_width, w), size_or(options.left_height, h)),
              Raster(size_or(options.right_width, w), size_or(options.right_height, h)),
              Raster(size_or(options.flat_width, w), size_or(options.flat_height, h)), g, options.ppi};
    // The depth map takes the viewer's size even where the options give the drawing pictures
    // another.
    out.depth_map.reset(w, h, kWhite);
    progress.pending_events(RenderPoint::Prepared);

    if (options.depth_coded) {
        figure_list segments = build_segments(figures, g.view_distance);
        figures.clear();
        sort_segments(segments);
        progress.pending_events(RenderPoint::Sorted);
        draw_depth_coded(d, segments);
        segments.clear();
        progress.pending_events(RenderPoint::Drawn);
        const int wa = d.left.width();
        // One step per ten columns, and one for a shorter last group: 95 columns give a maximum of
        // 9, with column 9 reporting 0, column 89 reporting 8 and column 94 reporting 9.
        progress.progress_maximum((wa - 1) / 10);
        merge_pictures(d.left, d.right, out.anaglyph, out.depth_map, [&](int x) {
            if (x % 10 == 9 || x == wa - 1) progress.progress(x / 10);
        });
        progress.pending_events(RenderPoint::Merged);
    } else {
        draw_plain(d, figures);
        figures.clear();
        out.anaglyph = combine_plain(d.left, d.right);
    }
    // Moved out only now, since the merge or combination above reads both eye pictures.
    out.left = std::move(d.left);
    out.right = std::move(d.right);
    out.flat = std::move(d.flat);
    // Inverting comes last because the merge needs the depth codes as they were drawn. The depth
    // map is left as it is.
    if (options.black_background) {
        out.flat.invert();
        out.anaglyph.invert();
        out.left.invert();
        out.right.invert();
    }
    return out;
}

}  // namespace derovar
