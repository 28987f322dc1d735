#include "core/raster/rasterizer.h"

#include "core/raster/first_write.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace derovar {

namespace {

using i64 = long long;
using i128 = __int128;

i128 floor_div(i128 a, i128 b) {  // b > 0
    i128 q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// The minor coordinate of a 1-pixel line along its steps: step i (0 <= i < n)
// lands on minor = c0 + floor((2 i d + n) / (2 n)), that is c0 + round(i d / n)
// with halves rounded up (|d| <= n). Lines shorter than 2^30 steps work in 64
// bits; longer ones, which only coordinates far outside any picture give, in 128.
struct LineSteps {
    i64 c0, d, n;
    bool narrow = n < (i64{1} << 30);

    [[nodiscard]] i64 minor(i64 i) const {
        if (narrow) {
            const i64 num = 2 * i * d + n, den = 2 * n;
            i64 q = num / den;
            if (num % den != 0 && num < 0) --q;
            return c0 + q;
        }
        return static_cast<i64>(c0 + floor_div(static_cast<i128>(2) * i * d + n, static_cast<i128>(2) * n));
    }
};

// The same minor coordinates step by step, without a division: the numerator
// 2 i d + n is kept as 2 n (c - c0) + r with 0 <= r < 2 n, and each step adds 2 d,
// which moves c by at most one.
struct LineWalk {
    i64 c, r, two_d, two_n;
    LineWalk(const LineSteps& l, i64 i) : c(l.minor(i)), two_d(2 * l.d), two_n(2 * l.n) {
        // r = 2 i d + n - 2 n (c - c0), which lies in [0, 2 n) and fits 64 bits even
        // where the two products do not: compute it modulo 2^64.
        const auto u = [](i64 v) { return static_cast<std::uint64_t>(v); };
        r = static_cast<i64>(2 * u(i) * u(l.d) + u(l.n) - u(two_n) * u(c - l.c0));
    }
    void step() {
        r += two_d;
        if (r >= two_n) {
            r -= two_n;
            ++c;
        } else if (r < 0) {
            r += two_n;
            --c;
        }
    }
};

// A 1-pixel line. Along the major axis step i (0 <= i < n, n the larger of |dx| and
// |dy|) lands on major = m0 + s*i and minor = c0 + round(i*d/n), rounding halves up.
// Because pixel i is a closed formula, the steps that fall inside the picture are
// found directly (the minor coordinate is monotone in i, so by bisection) and only
// those are visited; the dash phase still counts from the start of the stroke.
struct ThinLine {
    bool x_major;
    i64 m0, s;  // the major coordinate of step 0, and its direction
    LineSteps line;
    const Pen& pen;
    std::uint32_t gap;

    // From a, (dx, dy) to the other end, n the larger of |dx| and |dy| (at least 2).
    ThinLine(Point a, i64 dx, i64 dy, i64 n, const Pen& pen_, std::uint32_t gap_)
        : x_major(std::llabs(dx) >= std::llabs(dy)),
          m0(x_major ? a.x : a.y),
          s((x_major ? dx : dy) >= 0 ? 1 : -1),
          line{x_major ? a.y : a.x, x_major ? dy : dx, n},
          pen(pen_),
          gap(gap_) {}

    [[nodiscard]] i64 minor(i64 i) const { return line.minor(i); }

    // The steps [from, to) whose pixels lie in a picture of this size; from >= to
    // when there are none.
    [[nodiscard]] std::pair<i64, i64> steps_inside(int width, int height) const {
        const i64 m_limit = x_major ? width : height;
        const i64 c_limit = x_major ? height : width;
        // Steps whose major coordinate lies in [0, m_limit).
        i64 lo = 0, hi = line.n;  // [lo, hi)
        if (s > 0) {
            lo = std::max(lo, -m0);
            hi = std::min(hi, m_limit - m0);
        } else {
            lo = std::max(lo, m0 - m_limit + 1);
            hi = std::min(hi, m0 + 1);
        }
        if (lo >= hi) return {lo, hi};
        // Of those, the steps whose minor coordinate lies inside too: all of them when
        // both ends do, else found by bisection.
        const i64 c_lo = minor(lo), c_hi = minor(hi - 1);
        if (std::min(c_lo, c_hi) >= 0 && std::max(c_lo, c_hi) < c_limit) return {lo, hi};
        // First step in [lo, hi) for which pred holds, pred being monotone (false then true).
        auto first = [&](auto pred) {
            i64 l = lo, h = hi;
            while (l < h) {
                const i64 mid = l + (h - l) / 2;
                if (pred(mid))
                    h = mid;
                else
                    l = mid + 1;
            }
            return l;
        };
        if (line.d >= 0)
            return {first([&](i64 i) { return minor(i) >= 0; }), first([&](i64 i) { return minor(i) >= c_limit; })};
        return {first([&](i64 i) { return minor(i) < c_limit; }), first([&](i64 i) { return minor(i) < 0; })};
    }

    // The box of steps [first, last) (inside the picture), from the minor
    // coordinates of their end pixels.
    [[nodiscard]] Rect box(i64 first, i64 last, i64 c_first, i64 c_last) const {
        const i64 ma = m0 + s * first, mb = m0 + s * (last - 1);
        const int major_lo = static_cast<int>(std::min(ma, mb)), major_hi = static_cast<int>(std::max(ma, mb)) + 1;
        const int minor_lo = static_cast<int>(std::min(c_first, c_last)),
                  minor_hi = static_cast<int>(std::max(c_first, c_last)) + 1;
        return x_major ? Rect{major_lo, minor_lo, major_hi, minor_hi} : Rect{minor_lo, major_lo, minor_hi, major_hi};
    }

    // Writes steps [first, last), which lie inside the picture. The line's numbers
    // are copied first: the writes could alias them, and each would load them again.
    template <class Sink>
    void walk(Sink& pic, i64 first, i64 last) const {
        const bool dashed = pen.style == PenStyle::Dashed, across = x_major;
        const std::uint32_t on = pen.colour, off = gap;
        const i64 start = m0, step = s;
        LineWalk w(line, first);
        for (i64 i = first; i < last; ++i, w.step()) {
            const int m = static_cast<int>(start + step * i);
            const int c = static_cast<int>(w.c);
            const std::uint32_t v = (!dashed || i % (kDashOn + kDashOff) < kDashOn) ? on : off;
            if (across)
                pic.pixel(m, c, v);
            else
                pic.pixel(c, m, v);
        }
    }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEps = 1e-9;

struct Span {
    double lo = kInf;
    double hi = -kInf;
    [[nodiscard]] bool empty() const { return lo > hi; }
};

// The x for which lo <= k*(x - x0) + b <= hi.
Span linear_span(double k, double x0, double b, double lo, double hi) {
    if (std::fabs(k) < 1e-12) return (b >= lo - kEps && b <= hi + kEps) ? Span{-kInf, kInf} : Span{};
    double u = x0 + (lo - b) / k, v = x0 + (hi - b) / k;
    if (u > v) std::swap(u, v);
    return {u, v};
}

Span disc_span(double cx, double cy, double r, double py) {
    const double dy = py - cy;
    const double h = r * r - dy * dy;
    if (h < -kEps) return {};
    const double half = std::sqrt(std::max(h, 0.0));
    return {cx - half, cx + half};
}

// A pen wider than one pixel: every pixel whose centre lies within width/2 of the
// segment between the two end points (a band with round caps). Odd widths centre on
// the end pixels' centres, even widths on their top-left corners, so a width w point
// covers exactly w pixels across. The shape is convex, so each row is one run.
struct WideStroke {
    double r, ax, ay, bx, by, len, ux, uy;
    std::uint32_t colour;

    WideStroke(Point a, Point b, const Pen& pen)
        : r(pen.width / 2.0),
          ax(a.x + offset(pen)),
          ay(a.y + offset(pen)),
          bx(b.x + offset(pen)),
          by(b.y + offset(pen)),
          len(std::hypot(bx - ax, by - ay)),
          ux(len > 0 ? (bx - ax) / len : 0),
          uy(len > 0 ? (by - ay) / len : 0),
          colour(pen.colour) {}
    static double offset(const Pen& pen) { return (pen.width % 2 != 0) ? 0.5 : 0.0; }

    // Whether the stroke lies wholly left or right of a picture this wide.
    [[nodiscard]] bool beside(int width) const {
        return std::max(ax, bx) + r + 1 < 0 || std::min(ax, bx) - r - 1 > width;
    }
    // The rows [top, bottom) the stroke may reach in a picture this high.
    [[nodiscard]] std::pair<int, int> rows(int height) const {
        const double top = std::floor(std::min(ay, by) - r - 1), bottom = std::ceil(std::max(ay, by) + r + 1);
        return {static_cast<int>(std::max(0.0, top)), static_cast<int>(std::min(static_cast<double>(height), bottom))};
    }
    // The columns [left, right) the stroke may reach in a picture this wide.
    [[nodiscard]] std::pair<int, int> columns(int width) const {
        const double left = std::max(0.0, std::floor(std::min(ax, bx) - r - 1));
        const double right = std::min(static_cast<double>(width), std::ceil(std::max(ax, bx) + r + 1));
        return {static_cast<int>(left), static_cast<int>(right)};
    }

    // The stroke's columns in row y (unclipped), or an empty span.
    [[nodiscard]] Span run_of(int y) const {
        const double py = y + 0.5;
        Span run = disc_span(ax, ay, r, py);
        const Span end = disc_span(bx, by, r, py);
        if (!end.empty()) run = {std::min(run.lo, end.lo), std::max(run.hi, end.hi)};
        if (len > 0) {
            // Along the segment: 0 <= t <= len; across it: |c| <= r.
            const Span t = linear_span(ux, ax, (py - ay) * uy, 0, len);
            const Span c = linear_span(uy, ax, -(py - ay) * ux, -r, r);
            const Span band{std::max(t.lo, c.lo), std::min(t.hi, c.hi)};
            if (!band.empty()) run = {std::min(run.lo, band.lo), std::max(run.hi, band.hi)};
        }
        return run;
    }

    // Writes row y's run, clipped to the picture.
    template <class Sink>
    void paint_row(Sink& pic, int y) const {
        const Span run = run_of(y);
        if (run.empty()) return;
        const double xs = std::max(0.0, std::ceil(run.lo - 0.5 - kEps));
        const double xe = std::min(static_cast<double>(pic.width()) - 1, std::floor(run.hi - 0.5 + kEps));
        if (xs > xe) return;
        pic.run(y, static_cast<int>(xs), static_cast<int>(xe), colour);
    }

    // Columns [x0, x1] of a picture this wide that hold everything the stroke can
    // reach in rows first..last: the shape is convex, so its columns over those rows
    // lie between the runs of the first and last rows and the shape's leftmost and
    // rightmost points where those fall inside; a margin of two pixels absorbs
    // rounding. Gives false for a touch too thin to judge, and x0 > x1 where the
    // stroke reaches no column.
    [[nodiscard]] bool reach(int first, int last, int width, int& x0, int& x1) const {
        Span hull;
        auto add = [&](Span s) {
            if (!s.empty()) hull = {std::min(hull.lo, s.lo), std::max(hull.hi, s.hi)};
        };
        add(run_of(first));
        add(run_of(last));
        // The leftmost points are those of the end disc farther left (the whole
        // left side when the segment is vertical); likewise on the right.
        const double from = first + 0.5 - 1, to = last + 0.5 + 1;
        auto meets = [&](Span rows) { return rows.hi >= from && rows.lo <= to; };
        const Span both{std::min(ay, by), std::max(ay, by)};
        const Span left_rows = ax < bx ? Span{ay, ay} : ax > bx ? Span{by, by} : both;
        const Span right_rows = ax > bx ? Span{ay, ay} : ax < bx ? Span{by, by} : both;
        if (meets(left_rows)) add({std::min(ax, bx) - r, std::min(ax, bx) - r});
        if (meets(right_rows)) add({std::max(ax, bx) + r, std::max(ax, bx) + r});
        if (hull.empty()) return false;
        const double xs = std::max(0.0, std::floor(hull.lo - 2));
        const double xe = std::min(static_cast<double>(width) - 1, std::ceil(hull.hi + 2));
        // Compared before the conversion: a hull far outside the picture is no int.
        if (xs > xe) {
            x0 = 1, x1 = 0;
        } else {
            x0 = static_cast<int>(xs), x1 = static_cast<int>(xe);
        }
        return true;
    }
};

// Where strokes write, and how they go over their pixels: straight into a picture,
// every write overwriting and every pixel visited (Overwrite), or through a
// FirstWrite, each pixel keeping its first value, passing over what can no longer
// be written (KeepFirst). Runs and pixels lie inside the picture.
struct Overwrite {
    Raster& pic;
    [[nodiscard]] int width() const { return pic.width(); }
    [[nodiscard]] int height() const { return pic.height(); }
    void run(int y, int x0, int x1, std::uint32_t v) {
        std::fill(pic.row(y) + x0, pic.row(y) + x1 + 1, Raster::kOpaque | (v & kColourMask));
    }
    void pixel(int x, int y, std::uint32_t v) { pic.row(y)[x] = Raster::kOpaque | (v & kColourMask); }

    // Steps [from, to) of a thin line, and rows [y0, y1) of a wide stroke: all of them.
    void thin(const ThinLine& line, i64 from, i64 to) { line.walk(*this, from, to); }
    void wide(const WideStroke& stroke, int y0, int y1) {
        for (int y = y0; y < y1; ++y) stroke.paint_row(*this, y);
    }
};

struct KeepFirst {
    FirstWrite& pic;
    [[nodiscard]] int width() const { return pic.width(); }
    [[nodiscard]] int height() const { return pic.height(); }
    void run(int y, int x0, int x1, std::uint32_t v) { pic.run(y, x0, x1, v); }
    void pixel(int x, int y, std::uint32_t v) { pic.pixel(x, y, v); }

    // Steps are taken in stretches of at most this many; a stretch whose box lies in
    // written-through tiles is passed over.
    static constexpr i64 kStretch = 32;

    // Steps [from, to) of a thin line, halved until a stretch's box is written
    // through (passed over) or the stretch is short (walked): a thin line over a
    // finished part of the picture costs a few tile checks instead of a step per
    // pixel. The minor coordinates at a stretch's ends come with the call.
    void thin(const ThinLine& line, i64 from, i64 to) { thin(line, from, to, line.minor(from), line.minor(to - 1)); }
    void thin(const ThinLine& line, i64 first, i64 last, i64 c_first, i64 c_last) {
        if (pic.written_through(line.box(first, last, c_first, c_last))) return;
        if (last - first <= kStretch) {
            line.walk(*this, first, last);
            return;
        }
        const i64 mid = first + (last - first) / 2;
        thin(line, first, mid, c_first, line.minor(mid - 1));
        thin(line, mid, last, line.minor(mid), c_last);
    }

    // Rows [y0, y1) of a wide stroke: nothing over a written-through part of the
    // picture; else band by band, passing over bands where everything the stroke
    // can reach is written, and over rows written to the end.
    void wide(const WideStroke& stroke, int y0, int y1) {
        const auto [left, right] = stroke.columns(width());
        if (pic.written_through(Rect{left, y0, right, y1})) return;
        constexpr int kBand = FirstWrite::kBandRows;
        for (int first = pic.open_row(y0); first < y1;) {
            const int band = first / kBand;
            const int last = std::min(y1, (band + 1) * kBand) - 1;
            int x0 = 0, x1 = 0;
            const bool hidden =
                stroke.reach(first, last, width(), x0, x1) && (x0 > x1 || pic.band_written(band, x0, x1));
            if (!hidden)
                for (int y = first; y <= last; y = pic.open_row(y + 1)) stroke.paint_row(*this, y);
            first = pic.open_row(last + 1);
        }
    }
};

template <class Sink>
void thin_stroke(Sink pic, Point a, Point b, const Pen& pen, std::uint32_t gap) {
    const i64 dx = static_cast<i64>(b.x) - a.x;
    const i64 dy = static_cast<i64>(b.y) - a.y;
    const i64 n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0 || pic.width() == 0 || pic.height() == 0) return;
    if (n == 1) {
        // One step: the first pixel alone, in the pen's colour (a dash starts on).
        // Short slices of long lines are mostly such.
        if (a.x >= 0 && a.y >= 0 && a.x < pic.width() && a.y < pic.height()) pic.pixel(a.x, a.y, pen.colour);
        return;
    }
    const ThinLine line(a, dx, dy, n, pen, gap);
    const auto [from, to] = line.steps_inside(pic.width(), pic.height());
    if (from < to) pic.thin(line, from, to);
}

template <class Sink>
void wide_stroke(Sink pic, Point a, Point b, const Pen& pen) {
    if (pic.width() == 0 || pic.height() == 0) return;
    const WideStroke stroke(a, b, pen);
    // A stroke wholly left or right of the picture writes nothing; its rows need no walk.
    if (stroke.beside(pic.width())) return;
    const auto [y0, y1] = stroke.rows(pic.height());
    pic.wide(stroke, y0, y1);
}

template <class Sink>
void any_stroke(Sink pic, Point a, Point b, const Pen& pen, std::uint32_t gap_colour) {
    if (pen.width <= 1)
        thin_stroke(pic, a, b, pen, gap_colour);
    else
        wide_stroke(pic, a, b, pen);
}

}  // namespace

void stroke(Raster& picture, Point a, Point b, const Pen& pen, std::uint32_t gap_colour) {
    any_stroke(Overwrite{picture}, a, b, pen, gap_colour);
}

namespace {

// Whether a stroke from a to b with a pen this wide can only reach written pixels:
// every pixel of it lies in the box of its ends grown by half the width and a
// margin (none for thin pens, whose pixels lie between their ends).
bool covered(const FirstWrite& p, Point a, Point b, int width) {
    const i64 grow = width <= 1 ? 0 : width / 2 + 2;
    auto clip = [](i64 v, int size) { return static_cast<int>(std::clamp<i64>(v, -1, i64{size} + 1)); };
    const Rect box{clip(std::min(a.x, b.x) - grow, p.width()), clip(std::min(a.y, b.y) - grow, p.height()),
                   clip(i64{std::max(a.x, b.x)} + 1 + grow, p.width()),
                   clip(i64{std::max(a.y, b.y)} + 1 + grow, p.height())};
    return p.written_through(box);
}

}  // namespace

void stroke(FirstWrite& picture, Point a, Point b, const Pen& pen, std::uint32_t gap_colour) {
    if (picture.full()) return;
    // Most long or wide strokes of a busy scene fall where everything is written
    // already: a look at the box of their ends spares working out their pixels.
    // Short thin ones cost little more than the look.
    const bool is_long = std::max(std::llabs(i64{b.x} - a.x), std::llabs(i64{b.y} - a.y)) >= 4;
    if ((is_long || pen.width > 1) && covered(picture, a, b, pen.width)) return;
    any_stroke(KeepFirst{picture}, a, b, pen, gap_colour);
}

namespace {

template <class Sink, class Picture>
void any_polygon(Sink pic, Picture& picture, std::span<const Point> points, const Pen& pen, std::uint32_t fill_colour) {
    if (points.empty()) return;
    if (pic.width() > 0 && pic.height() > 0) {
        // Pixel (x, y) is inside when its centre is; with the vertices on pixel
        // centres too that is the integer point (x, y) inside the integer polygon.
        i64 min_y = points[0].y, max_y = points[0].y;
        for (const Point& p : points) {
            min_y = std::min<i64>(min_y, p.y);
            max_y = std::max<i64>(max_y, p.y);
        }
        const i64 y0 = std::max<i64>(0, min_y), y1 = std::min<i64>(pic.height() - 1, max_y);
        std::vector<double> xs;
        for (i64 y = y0; y <= y1; ++y) {
            xs.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Point p = points[i], q = points[(i + 1) % points.size()];
                if (p.y == q.y) continue;
                const i64 lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
                if (y < lo || y >= hi) continue;  // half-open, so a shared vertex counts once
                xs.push_back(p.x + static_cast<double>(y - p.y) * (static_cast<double>(q.x) - p.x) /
                                       (static_cast<double>(q.y) - p.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const double xs0 = std::max(0.0, std::ceil(xs[i] - kEps));
                const double xs1 = std::min(static_cast<double>(pic.width()) - 1, std::floor(xs[i + 1] + kEps));
                if (xs0 > xs1) continue;
                pic.run(static_cast<int>(y), static_cast<int>(xs0), static_cast<int>(xs1), fill_colour);
            }
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        stroke(picture, points[i], points[(i + 1) % points.size()], pen, fill_colour);
}

}  // namespace

void fill_polygon(Raster& picture, std::span<const Point> points, const Pen& pen, std::uint32_t fill_colour) {
    any_polygon(Overwrite{picture}, picture, points, pen, fill_colour);
}

void fill_polygon(FirstWrite& picture, std::span<const Point> points, const Pen& pen, std::uint32_t fill_colour) {
    any_polygon(KeepFirst{picture}, picture, points, pen, fill_colour);
}

}  // namespace derovar
