#include "core/stereo/render.h"

#include "core/base/errors.h"
#include "core/base/parallel.h"
#include "core/raster/first_write.h"
#include "core/raster/labels.h"
#include "core/raster/rasterizer.h"
#include "core/stereo/depth_merge.h"
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace derovar {

namespace {

// The three drawing pictures of one render (plain Rasters, or FirstWrites over them
// when painting near to far). Pen width and style are the same for all three and
// persist from figure to figure; colours are set per picture.
template <class Picture>
struct Drawing {
    Picture& left;
    Picture& right;
    Picture& flat;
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

    static LabelTarget target(Picture& p, Point at, std::uint32_t value) {
        if constexpr (std::is_same_v<Picture, FirstWrite>)
            return {nullptr, at, value, &p};
        else
            return {&p, at, value};
    }

    // Labels keep their size at every depth; only the top left corner is projected,
    // before anything is typeset, so that a label that cannot be placed costs nothing.
    void label(const r_figure& s, std::uint32_t value) {
        const Point l = left_image(s.x1, s.y1, s.z1);
        const Point r{project_x(g, s.x1, s.z1, g.right_view_column), l.y};
        const LabelSetter setter(label_text(s), s.z3, ppi);
        const LabelTarget targets[] = {target(flat, {s.x1, s.y1}, kBlack), target(left, l, value),
                                       target(right, r, value)};
        setter.draw(targets);
    }
};

// The depth code z + D. Only depths in front of the eyes are drawn (the projection
// of the others fails first), so a code is at least 1; one that would reach white
// or beyond, where 24 bits would wrap it round to a near code, stays just below
// white: far things at the farthest code, still behind everything nearer.
std::uint32_t depth_code(const StereoGeometry& g, int z) {
    const std::int64_t code = static_cast<std::int64_t>(z) + g.view_distance;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(code, 0, kWhite - 1));
}

// The pictures a painting pass draws into, as bits.
constexpr unsigned kFlatPicture = 1, kLeftPicture = 2, kRightPicture = 4, kAllPictures = 7;

// One depth segment into the chosen pictures, as far as it gets before a failure.
// Labels always go into all three.
template <class Picture, class Stroke>
void paint_segment(Drawing<Picture>& d, const r_figure& s, Stroke&& draw, unsigned pictures = kAllPictures) {
    // A segment in or behind the plane of the eyes has no image in the eyes' pictures:
    // its projection fails, after the flat stroke, with the division error, and so
    // does a perspective pen that has no width there before anything is drawn. Told
    // here without projecting and without throwing, which would cost more than all
    // the drawing of a scene of long lines lying behind the viewer.
    const bool seen = has_image(d.g, s.z1);
    if (s.kind != kNamedPoint) {
        if (!seen && !pen_has_width(d.g, s.z1)) return;
        d.width = pen_width_for(d.g, s.z3, s.z1);
        d.style = s.z3 < 1 ? PenStyle::Dashed : PenStyle::Solid;
        if ((pictures & kFlatPicture) != 0) draw(d.flat, Point{s.x1, s.y1}, Point{s.x2, s.y2}, d.pen(kBlack));
        if ((pictures & (kLeftPicture | kRightPicture)) == 0 || !seen) return;
        const std::uint32_t code = depth_code(d.g, s.z1);
        // Both eyes' images share their rows; a failing projection still stops the
        // segment before the left picture, as working out each image in turn would.
        const int y1 = project_y(d.g, s.y1, s.z1), y2 = project_y(d.g, s.y2, s.z1);
        const int lx1 = project_x(d.g, s.x1, s.z1, d.g.left_view_column);
        const int lx2 = project_x(d.g, s.x2, s.z1, d.g.left_view_column);
        if ((pictures & kLeftPicture) != 0) draw(d.left, Point{lx1, y1}, Point{lx2, y2}, d.pen(code));
        if ((pictures & kRightPicture) == 0) return;
        const int rx1 = project_x(d.g, s.x1, s.z1, d.g.right_view_column);
        const int rx2 = project_x(d.g, s.x2, s.z1, d.g.right_view_column);
        draw(d.right, Point{rx1, y1}, Point{rx2, y2}, d.pen(code));
    } else if (seen) {
        // A label is placed by its projected corner before anything of it is drawn.
        d.label(s, depth_code(d.g, s.z1));
    }
}

// Remembers recent strokes of one picture. Near to far with first writes kept, a
// stroke covering exactly the pixels of one drawn before cannot write anything:
// colours and dash phases do not matter, only the ends and the width (thin pens all
// cover the same pixels). Lines cut into thousands of depth slices repeat the same
// few strokes over and over, so a small table catches nearly all of them.
class RecentStrokes {
public:
    // True when the stroke was seen; remembers it otherwise.
    bool seen(Point a, Point b, int width) {
        const Key k{a.x, a.y, b.x, b.y, width <= 1 ? 1 : width};
        std::uint64_t h = 1469598103934665603ULL;
        for (const int v : {k.ax, k.ay, k.bx, k.by, k.width})
            h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ULL;
        Slot& slot = slots_[(h ^ (h >> 29)) & (kSlots - 1)];
        if (slot.used && slot.key == k) return true;
        slot = {k, true};
        return false;
    }

private:
    struct Key {
        int ax, ay, bx, by, width;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Slot {
        Key key{};
        bool used = false;
    };
    static constexpr std::size_t kSlots = 4096;
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

void paint_far_to_near(Drawing<Raster>& d, const figure_list& segments) {
    auto draw = [&](Raster& p, Point a, Point b, const Pen& pen) { stroke(p, a, b, pen, d.fill); };
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        try {
            paint_segment(d, *it, draw);
        } catch (const std::exception&) {
            // A failing segment is left as far as it got; the others still draw.
        }
    }
}

// The near-to-far painting of the chosen pictures, each with its own memory of
// recent strokes and its own pen (a copy of d's).
void paint_near_to_far(Drawing<FirstWrite> d, const figure_list& segments, unsigned pictures) {
    RecentStrokes flat_seen, left_seen, right_seen;
    auto draw = [&](FirstWrite& p, Point a, Point b, const Pen& pen) {
        // A thin stroke ends before its last pixel, so one of no length draws
        // nothing; slices of steep lines are mostly such.
        if (p.full() || (pen.width <= 1 && a == b)) return;
        RecentStrokes& seen = &p == &d.flat ? flat_seen : &p == &d.left ? left_seen : right_seen;
        if (!seen.seen(a, b, pen.width)) stroke(p, a, b, pen, d.fill);
    };
    auto all_full = [&] {
        return ((pictures & kFlatPicture) == 0 || d.flat.full()) && ((pictures & kLeftPicture) == 0 || d.left.full()) &&
               ((pictures & kRightPicture) == 0 || d.right.full());
    };
    for (const r_figure& s : segments) {
        if (all_full()) break;
        try {
            paint_segment(d, s, draw, pictures);
        } catch (const std::exception&) {
            // A failing segment is left as far as it got; the others still draw.
        }
    }
}

// The passes of the flat, left and right pictures, run as parts of their own.
constexpr unsigned kPasses[] = {kFlatPicture, kLeftPicture, kRightPicture};
static_assert(std::size(kPasses) == kFiguresToDraw.parts);

// The three pictures share nothing but the list they are drawn from, so a long
// list is drawn a picture to a part where the threading policy says so. Labels are
// typeset by Qt into all three pictures at once, so a list with labels is drawn on
// one thread.
bool picture_per_thread(const figure_list& list) {
    return parts_for(kFiguresToDraw, list.size()) > 1 &&
           std::none_of(list.begin(), list.end(), [](const r_figure& f) { return f.kind == kNamedPoint; });
}

void paint_near_to_far(Drawing<FirstWrite>& d, const figure_list& segments) {
    if (!picture_per_thread(segments)) {
        paint_near_to_far(d, segments, kAllPictures);
        return;
    }
    run_parts(std::size(kPasses), [&](std::size_t i) { paint_near_to_far(d, segments, kPasses[i]); });
}

// The plain drawing of the chosen pictures; a failing figure ends the render. Every
// plain write is black (pens, gaps, fills and labels alike), so the order of the
// writes does not matter and the pictures can keep their first writes: strokes over
// parts already black through are passed over. A pass that draws only the flat
// picture skips the eyes' projections, and one that draws an eye's picture works
// out both eyes' triangle corners, so that every pass fails, if at all, at the
// figure and with the error of drawing all three at once.
template <class Picture>
void plain_pass(Drawing<Picture> d, const figure_list& figures, unsigned pictures, std::size_t& failed_at) {
    d.fill = kBlack;
    const bool flat = (pictures & kFlatPicture) != 0, left = (pictures & kLeftPicture) != 0,
               right = (pictures & kRightPicture) != 0;
    for (failed_at = 0; failed_at < figures.size(); ++failed_at) {
        const r_figure& f = figures[failed_at];
        if (!figure_in_range(f, d.g.view_distance)) continue;
        if (f.kind == kNamedPoint) {
            d.label(f, kBlack);
            continue;
        }
        if (f.kind != kTriangle) d.width = pen_width_for(d.g, f.z3, f.z1);
        switch (f.kind) {
        case kDot:  // the style is whatever the figure before left
            if (flat) stroke(d.flat, {f.x1, f.y1}, {f.x1, f.y1}, d.pen(kBlack), d.fill);
            if (left || right) {
                const Point l = d.left_image(f.x1, f.y1, f.z1);
                if (left) stroke(d.left, l, l, d.pen(kBlack), d.fill);
            }
            if (right)
                stroke(d.right, d.right_image(f.x1, f.y1, f.z1), d.right_image(f.x1, f.y1, f.z1), d.pen(kBlack),
                       d.fill);
            break;
        case kLine:
            d.style = f.z3 > 0 ? PenStyle::Solid : PenStyle::Dashed;
            if (flat) stroke(d.flat, {f.x1, f.y1}, {f.x2, f.y2}, d.pen(kBlack), d.fill);
            if (left || right) {
                const Point l1 = d.left_image(f.x1, f.y1, f.z1), l2 = d.left_image(f.x2, f.y2, f.z2);
                if (left) stroke(d.left, l1, l2, d.pen(kBlack), d.fill);
            }
            if (right)
                stroke(d.right, d.right_image(f.x1, f.y1, f.z1), d.right_image(f.x2, f.y2, f.z2), d.pen(kBlack),
                       d.fill);
            break;
        case kTriangle: {
            // Triangle rows use the vertex rounding: offset truncated, then added.
            const int xs[3] = {f.x1, f.x2, f.x3}, ys[3] = {f.y1, f.y2, f.y3}, zs[3] = {f.z1, f.z2, f.z3};
            Point fl[3], le[3], ri[3];
            for (int i = 0; i < 3; ++i) {
                fl[i] = {xs[i], ys[i]};
                if (!left && !right) continue;
                const int row = project_y_vertex(d.g, ys[i], zs[i]);
                le[i] = {project_x(d.g, xs[i], zs[i], d.g.left_view_column), row};
                ri[i] = {project_x(d.g, xs[i], zs[i], d.g.right_view_column), row};
            }
            if (left) fill_polygon(d.left, le, d.pen(kBlack), kBlack);
            if (right) fill_polygon(d.right, ri, d.pen(kBlack), kBlack);
            if (flat) fill_polygon(d.flat, fl, d.pen(kBlack), kBlack);
            break;
        }
        default: break;
        }
    }
}

void plain_passes(Drawing<FirstWrite>& d, const figure_list& figures, std::size_t& failed_at) {
    if (!picture_per_thread(figures)) {
        plain_pass(d, figures, kAllPictures, failed_at);
        return;
    }
    // The error is that of the first failing figure, and of the first picture
    // failing there, as drawing the pictures in turn would report it.
    std::exception_ptr failures[std::size(kPasses)];
    std::size_t failed[std::size(kPasses)] = {};
    run_parts(std::size(kPasses), [&](std::size_t i) {
        try {
            plain_pass(d, figures, kPasses[i], failed[i]);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    std::size_t first = std::size(kPasses);
    for (std::size_t i = 0; i < std::size(kPasses); ++i)
        if (failures[i] && (first == std::size(kPasses) || failed[i] < failed[first])) first = i;
    if (first < std::size(kPasses)) {
        failed_at = failed[first];
        std::rethrow_exception(failures[first]);
    }
}

int size_or(int v, int fallback) { return v < 0 ? fallback : v; }

}  // namespace

void draw_plain(const figure_list& figures, const StereoGeometry& g, double ppi, Raster& flat, Raster& left,
                Raster& right, PlainWrites writes, std::size_t* failed_at) {
    std::size_t failed = 0;
    try {
        if (writes == PlainWrites::Overwrite) {
            Drawing<Raster> d{left, right, flat, g, ppi};
            plain_pass(d, figures, kAllPictures, failed);
        } else {
            FirstWrite fl(flat), le(left), ri(right);
            Drawing<FirstWrite> d{le, ri, fl, g, ppi};
            plain_passes(d, figures, failed);
        }
    } catch (...) {
        if (failed_at != nullptr) *failed_at = failed;
        throw;
    }
}

void paint_segments(const figure_list& segments, const StereoGeometry& g, double ppi, Raster& flat, Raster& left,
                    Raster& right, PaintOrder order) {
    if (order == PaintOrder::FarthestFirst) {
        Drawing<Raster> d{left, right, flat, g, ppi};
        paint_far_to_near(d, segments);
        return;
    }
    FirstWrite fl(flat), le(left), ri(right);
    Drawing<FirstWrite> d{le, ri, fl, g, ppi};
    paint_near_to_far(d, segments);
}

RenderResult render_scene(const a_pole_s& objects, const RenderOptions& options, RenderProgress& progress) {
    figure_list figures = assemble_figures(objects);
    progress.pending_events(RenderPoint::Assembled);

    const StereoGeometry g = make_geometry(options.viewer);
    const int w = std::max(options.viewer.width, 0), h = std::max(options.viewer.height, 0);

    RenderResult out;
    Raster left(size_or(options.left_width, w), size_or(options.left_height, h));
    Raster right(size_or(options.right_width, w), size_or(options.right_height, h));
    Raster flat(size_or(options.flat_width, w), size_or(options.flat_height, h));
    out.depth_map.reset(w, h, kWhite);
    progress.pending_events(RenderPoint::Prepared);

    if (options.depth_coded) {
        figure_list segments = build_segments(figures, g.view_distance);
        figures.clear();
        sort_segments(segments);
        progress.pending_events(RenderPoint::Sorted);
        paint_segments(segments, g, options.ppi, flat, left, right);
        segments.clear();
        progress.pending_events(RenderPoint::Drawn);
        const int wa = left.width();
        progress.progress_maximum((wa - 1) / 10);
        merge_pictures(
            left, right, out.anaglyph, out.depth_map,
            [&](int x) {
                if (x % 10 == 9 || x == wa - 1) progress.progress(x / 10);
            },
            options.glasses);
        progress.pending_events(RenderPoint::Merged);
    } else {
        std::size_t failed = 0;
        try {
            draw_plain(figures, g, options.ppi, flat, left, right, PlainWrites::KeepFirst, &failed);
        } catch (const Error& e) {
            // The standard text, and the row of the table that it came from.
            std::string row = "row " + std::to_string(row_of_figure(objects, failed) + 1) + ": " + e.what();
            if (std::string_view(e.what()) == errors::division_by_zero)
                row += " (a point of it lies in or behind the plane of the eyes)";
            throw Error(e.what(), row);
        }
        figures.clear();
        out.anaglyph = combine_plain(left, right, options.glasses);
    }
    out.left = std::move(left);
    out.right = std::move(right);
    out.flat = std::move(flat);
    if (options.black_background) {
        out.flat.invert();
        out.anaglyph.invert();
        out.left.invert();
        out.right.invert();
    }
    return out;
}

}  // namespace derovar
