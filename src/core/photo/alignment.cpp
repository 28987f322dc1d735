#include "core/photo/alignment.h"

#include "core/base/errors.h"
#include "core/photo/cv_pictures.h"
#include "core/photo/photo_module.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

namespace derovar {

namespace {

constexpr double kPi = std::numbers::pi;
// Beyond these a fit is no stereo pair's difference but a wrong one.
constexpr double kMaxTurnDegrees = 15;
constexpr double kMaxScale = 1.25;
// A feature's match must be clearly better than its second best.
constexpr float kRatio = 0.8f;
// Followed matches that come back farther than this from where they started are dropped.
constexpr float kRoundTrip = 0.5f;

std::string fixed(double v, int digits) {
    std::ostringstream s;
    s.precision(digits);
    s << std::fixed << v;
    return s.str();
}

struct Features {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    double factor = 1;  // working pixels per picture pixel
};

// How finely features are looked for: at most `side` pixels a side, at most
// `count` of them.
struct FeatureSearch {
    int side = kWorkingSide;
    int count = 5000;
};
// The disparity range needs no fit, only where the matches lie: fewer and coarser
// features do.
constexpr FeatureSearch kRangeSearch{1000, 2500};

double working_factor(int w, int h, int side) {
    const int longest = std::max(w, h);
    return longest > side ? static_cast<double>(side) / longest : 1.0;
}

// ORB features of the picture at the working resolution.
Features features_of(const cv::Mat& grey_full, const char* which, FeatureSearch search) {
    Features f;
    f.factor = working_factor(grey_full.cols, grey_full.rows, search.side);
    cv::Mat work = grey_full;
    if (f.factor < 1) cv::resize(grey_full, work, cv::Size(), f.factor, f.factor, cv::INTER_AREA);
    // Many features, spread over the picture by the detector's cells, so that the
    // fit sees the whole frame and not the most contrasted corner only.
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(search.count, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19, 12);
    orb->detectAndCompute(work, cv::noArray(), f.points, f.descriptors);
    if (static_cast<int>(f.points.size()) < kMinMatches)
        throw Error(std::string("the ") + which + " picture has too little detail to match (" +
                    std::to_string(f.points.size()) + " features, at least " + std::to_string(kMinMatches) +
                    " needed)");
    return f;
}

// A picture pixel's coordinate from a working one: INTER_AREA maps pixel areas.
double to_picture(double working, double factor) { return (working + 0.5) / factor - 0.5; }

// Mutual best matches that pass the ratio test, in picture coordinates.
std::vector<PointMatch> descriptor_matches(const Features& l, const Features& r) {
    const cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> forward;
    matcher.knnMatch(l.descriptors, r.descriptors, forward, 2);
    std::vector<cv::DMatch> backward;
    matcher.match(r.descriptors, l.descriptors, backward);
    std::vector<PointMatch> out;
    for (const std::vector<cv::DMatch>& m : forward) {
        if (m.empty()) continue;
        if (m.size() == 2 && m[0].distance >= kRatio * m[1].distance) continue;
        if (backward[static_cast<std::size_t>(m[0].trainIdx)].trainIdx != m[0].queryIdx) continue;
        const cv::Point2f pl = l.points[static_cast<std::size_t>(m[0].queryIdx)].pt;
        const cv::Point2f pr = r.points[static_cast<std::size_t>(m[0].trainIdx)].pt;
        out.push_back({to_picture(pl.x, l.factor), to_picture(pl.y, l.factor), to_picture(pr.x, r.factor),
                       to_picture(pr.y, r.factor)});
    }
    return out;
}

// Rows of the right picture onto those of the left: yl = a xr + b yr + c, in
// centred coordinates. The plain model the robust search works with.
struct RowFit {
    double a = 0, b = 1, c = 0;
    [[nodiscard]] double residual(const PointMatch& m) const { return m.yl - (a * m.xr + b * m.yr + c); }
};

bool solve3(std::array<std::array<double, 4>, 3> m, std::array<double, 3>& x) {
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        if (std::abs(m[pivot][col]) < 1e-12) return false;
        std::swap(m[col], m[pivot]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double k = m[r][col] / m[col][col];
            for (int c = col; c < 4; ++c) m[r][c] -= k * m[col][c];
        }
    }
    for (int i = 0; i < 3; ++i) x[i] = m[i][3] / m[i][i];
    return true;
}

bool plausible(const RowFit& f) {
    const double scale = std::hypot(f.a, f.b);
    const double turn = std::atan2(f.a, f.b) * 180 / kPi;
    return scale < kMaxScale && scale > 1 / kMaxScale && std::abs(turn) < kMaxTurnDegrees;
}

// RANSAC over triples of matches; the matches within `threshold` rows of the best
// model's prediction.
std::vector<PointMatch> robust_inliers(const std::vector<PointMatch>& matches, double threshold, RowFit& best) {
    std::vector<PointMatch> kept;
    if (matches.size() < 3) return kept;
    std::mt19937 random(12345);  // the same pair always gives the same alignment
    std::uniform_int_distribution<std::size_t> pick(0, matches.size() - 1);
    std::size_t best_count = 0;
    const int tries = 3000;
    for (int t = 0; t < tries; ++t) {
        const PointMatch& p = matches[pick(random)];
        const PointMatch& q = matches[pick(random)];
        const PointMatch& r = matches[pick(random)];
        std::array<std::array<double, 4>, 3> m{{{p.xr, p.yr, 1, p.yl}, {q.xr, q.yr, 1, q.yl}, {r.xr, r.yr, 1, r.yl}}};
        std::array<double, 3> x{};
        if (!solve3(m, x)) continue;
        const RowFit f{x[0], x[1], x[2]};
        if (!plausible(f)) continue;
        std::size_t count = 0;
        for (const PointMatch& mt : matches)
            if (std::abs(f.residual(mt)) < threshold) ++count;
        if (count > best_count) {
            best_count = count;
            best = f;
        }
    }
    for (const PointMatch& mt : matches)
        if (best_count > 0 && std::abs(best.residual(mt)) < threshold) kept.push_back(mt);
    return kept;
}

// The matches followed to a fraction of a pixel at full resolution, from the left
// picture into the right one and back; those that do not come back are dropped.
std::vector<PointMatch> refined(const std::vector<PointMatch>& matches, const cv::Mat& grey_l, const cv::Mat& grey_r) {
    if (matches.empty()) return {};
    std::vector<cv::Point2f> pl, pr, back;
    for (const PointMatch& m : matches) {
        pl.emplace_back(static_cast<float>(m.xl), static_cast<float>(m.yl));
        pr.emplace_back(static_cast<float>(m.xr), static_cast<float>(m.yr));
    }
    const cv::Size window(21, 21);
    const int levels = 3;
    std::vector<cv::Mat> pyr_l, pyr_r;
    cv::buildOpticalFlowPyramid(grey_l, pyr_l, window, levels);
    cv::buildOpticalFlowPyramid(grey_r, pyr_r, window, levels);
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 0.005);
    std::vector<unsigned char> ok_there, ok_back;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(pyr_l, pyr_r, pl, pr, ok_there, error, window, levels, stop, cv::OPTFLOW_USE_INITIAL_FLOW);
    back = pl;
    cv::calcOpticalFlowPyrLK(pyr_r, pyr_l, pr, back, ok_back, error, window, levels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<PointMatch> out;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (!ok_there[i] || !ok_back[i]) continue;
        if (std::hypot(back[i].x - pl[i].x, back[i].y - pl[i].y) > kRoundTrip) continue;
        // A match that moved far from the feature match was caught by another corner.
        if (std::hypot(pr[i].x - matches[i].xr, pr[i].y - matches[i].yr) > 8) continue;
        out.push_back({matches[i].xl, matches[i].yl, pr[i].x, pr[i].y});
    }
    return out;
}

// The full model in centred coordinates: yl = u xl + A xr + B yr + C, with
// u = -tan aL, A = s sin aR / cos aL, B = s cos aR / cos aL, C = t sqrt(s) / cos aL.
struct FullFit {
    double u = 0, A = 0, B = 1, C = 0;
    [[nodiscard]] double residual(const PointMatch& m) const { return m.yl - (u * m.xl + A * m.xr + B * m.yr + C); }
};

// Least squares of the full model, with a weak pull of the mean turn (A - u)/2
// towards zero: it decides only where the scene's depth leaves the mean turn open.
FullFit least_squares(const std::vector<PointMatch>& m) {
    // Normal equations of [xl xr yr 1] (u A B C) = yl, plus the row w (A - u) = 0.
    // w^2 = (0.5 px / 0.5 degree)^2: the pull of a mean turn of half a degree is
    // that of a half-pixel row difference.
    const double w2 = std::pow(0.5 / (0.5 * kPi / 180), 2);
    double n[4][5] = {};
    for (const PointMatch& p : m) {
        const double row[4] = {p.xl, p.xr, p.yr, 1};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) n[i][j] += row[i] * row[j];
            n[i][4] += row[i] * p.yl;
        }
    }
    const double pull[4] = {-1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) n[i][j] += w2 * pull[i] * pull[j];
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(n[r][col]) > std::abs(n[pivot][col])) pivot = r;
        for (int c = 0; c < 5; ++c) std::swap(n[col][c], n[pivot][c]);
        if (std::abs(n[col][col]) < 1e-12) return {};
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double k = n[r][col] / n[col][col];
            for (int c = col; c < 5; ++c) n[r][c] -= k * n[col][c];
        }
    }
    return {n[0][4] / n[0][0], n[1][4] / n[1][1], n[2][4] / n[2][2], n[3][4] / n[3][3]};
}

// Fits, drops the matches beyond three robust deviations (and at least half a
// pixel) and fits again, until nothing more is dropped.
FullFit fit_dropping_outliers(std::vector<PointMatch>& m) {
    FullFit f = least_squares(m);
    for (int round = 0; round < 10; ++round) {
        std::vector<double> r;
        for (const PointMatch& p : m) r.push_back(std::abs(f.residual(p)));
        std::vector<double> sorted = r;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double limit = std::max(0.5, 3 * 1.4826 * sorted[sorted.size() / 2]);
        std::vector<PointMatch> kept;
        for (std::size_t i = 0; i < m.size(); ++i)
            if (r[i] <= limit) kept.push_back(m[i]);
        if (kept.size() == m.size() || static_cast<int>(kept.size()) < kMinMatches) break;
        m = std::move(kept);
        f = least_squares(m);
    }
    return f;
}

// A convex polygon's horizontal extent at row y, or an empty one.
struct Span {
    double left = 0, right = -1;
};

Span span_at(const std::vector<cv::Point2d>& poly, double y) {
    Span s{1e300, -1e300};
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const cv::Point2d p = poly[i];
        const cv::Point2d q = poly[(i + 1) % poly.size()];
        if ((p.y <= y && q.y >= y) || (q.y <= y && p.y >= y)) {
            const double x = p.y == q.y ? std::min(p.x, q.x) : p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
            const double x2 = p.y == q.y ? std::max(p.x, q.x) : x;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x2);
        }
    }
    return s;
}

// The part of convex polygon `poly` on the left of the directed line a -> b
// (Sutherland-Hodgman, one edge).
std::vector<cv::Point2d> clip(const std::vector<cv::Point2d>& poly, cv::Point2d a, cv::Point2d b) {
    std::vector<cv::Point2d> out;
    const auto side = [&](cv::Point2d p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const cv::Point2d p = poly[i];
        const cv::Point2d q = poly[(i + 1) % poly.size()];
        const double sp = side(p);
        const double sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    return out;
}

// Where the centres of a w x h picture's pixels go under `t`: a convex quadrilateral.
std::vector<cv::Point2d> mapped_frame(const Affine& t, int w, int h) {
    const double x1 = w - 1;
    const double y1 = h - 1;
    std::vector<cv::Point2d> q{
        {t.x(0, 0), t.y(0, 0)}, {t.x(x1, 0), t.y(x1, 0)}, {t.x(x1, y1), t.y(x1, y1)}, {t.x(0, y1), t.y(0, y1)}};
    // Counter-clockwise in a y-up sense keeps the clipping's sides as written: test the orientation.
    double area = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const cv::Point2d p = q[i];
        const cv::Point2d r = q[(i + 1) % q.size()];
        area += p.x * r.y - r.x * p.y;
    }
    if (area < 0) std::reverse(q.begin(), q.end());
    return q;
}

// The rectangle of pixel centres (left, top, width, height) of largest area inside
// convex `poly`. For a convex polygon the left edge is convex and the right edge
// concave in y, so a rectangle's rows fit when its top and bottom rows fit.
cv::Rect largest_rectangle(const std::vector<cv::Point2d>& poly) {
    if (poly.size() < 3) return {};
    double y0 = 1e300, y1 = -1e300;
    for (const cv::Point2d& p : poly) {
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const int top = static_cast<int>(std::ceil(y0 - 1e-9));
    const int bottom = static_cast<int>(std::floor(y1 + 1e-9));
    if (bottom < top) return {};
    std::vector<int> lo(static_cast<std::size_t>(bottom - top + 1)), hi(lo.size());
    for (int y = top; y <= bottom; ++y) {
        const Span s = span_at(poly, y);
        lo[static_cast<std::size_t>(y - top)] = static_cast<int>(std::ceil(s.left - 1e-9));
        hi[static_cast<std::size_t>(y - top)] = static_cast<int>(std::floor(s.right + 1e-9));
    }
    cv::Rect best;
    long long best_area = 0;
    const int n = static_cast<int>(lo.size());
    for (int a = 0; a < n; ++a)
        for (int b = n - 1; b >= a; --b) {
            const long long rows = b - a + 1;
            if (rows * (hi[static_cast<std::size_t>(a)] - lo[static_cast<std::size_t>(a)] + 1) <= best_area) break;
            const int l = std::max(lo[static_cast<std::size_t>(a)], lo[static_cast<std::size_t>(b)]);
            const int r = std::min(hi[static_cast<std::size_t>(a)], hi[static_cast<std::size_t>(b)]);
            const long long area = rows * (r - l + 1);
            if (r >= l && area > best_area) {
                best_area = area;
                best = cv::Rect(l, top + a, r - l + 1, static_cast<int>(rows));
            }
        }
    return best;
}

// s R(turn) (p - centre) + to, as an affine map.
Affine turned(double s, double turn, cv::Point2d centre, cv::Point2d to) {
    const double c = s * std::cos(turn);
    const double n = s * std::sin(turn);
    Affine t;
    t.a = c;
    t.b = -n;
    t.d = n;
    t.e = c;
    t.c = to.x - (c * centre.x - n * centre.y);
    t.f = to.y - (n * centre.x + c * centre.y);
    return t;
}

std::vector<PointMatch> matched_features(const cv::Mat& gl, const cv::Mat& gr, std::size_t& found,
                                         FeatureSearch search = {}) {
    const Features fl = features_of(gl, "left", search);
    const Features fr = features_of(gr, "right", search);
    std::vector<PointMatch> m = descriptor_matches(fl, fr);
    found = m.size();
    return m;
}

[[noreturn]] void too_few(std::size_t agreeing, std::size_t matched) {
    throw Error("the pictures do not match: " + std::to_string(agreeing) + " of " + std::to_string(matched) +
                " matched features agree, at least " + std::to_string(kMinMatches) + " needed");
}

}  // namespace

PairAlignment photo_cv::find_alignment(const Raster& left, const Raster& right) {
    const cv::Mat gl = photo_cv::grey(left);
    const cv::Mat gr = photo_cv::grey(right);
    if (gl.empty() || gr.empty()) throw Error("the pictures do not match: a picture is empty");
    std::size_t found = 0;
    std::vector<PointMatch> matches = matched_features(gl, gr, found);

    // The robust search in centred coordinates, a pixel and a half of rows at the
    // working resolution.
    const cv::Point2d cl((left.width() - 1) / 2.0, (left.height() - 1) / 2.0);
    const cv::Point2d cr((right.width() - 1) / 2.0, (right.height() - 1) / 2.0);
    const double working = working_factor(left.width(), left.height(), kWorkingSide);
    std::vector<PointMatch> centred;
    for (const PointMatch& m : matches) {
        // Horizontal disparities beyond a third of the picture are no stereo pair's.
        if (std::abs((m.xl - cl.x) - (m.xr - cr.x)) > left.width() / 3.0) continue;
        centred.push_back({m.xl - cl.x, m.yl - cl.y, m.xr - cr.x, m.yr - cr.y});
    }
    RowFit rows;
    std::vector<PointMatch> kept = robust_inliers(centred, 1.5 / working, rows);
    if (static_cast<int>(kept.size()) < kMinMatches) too_few(kept.size(), found);

    // Follow the kept matches at full resolution (in picture coordinates).
    for (PointMatch& m : kept) {
        m.xl += cl.x;
        m.yl += cl.y;
        m.xr += cr.x;
        m.yr += cr.y;
    }
    std::vector<PointMatch> fine = refined(kept, gl, gr);
    for (PointMatch& m : fine) {
        m.xl -= cl.x;
        m.yl -= cl.y;
        m.xr -= cr.x;
        m.yr -= cr.y;
    }
    if (static_cast<int>(fine.size()) < kMinMatches) too_few(fine.size(), found);
    const FullFit f = fit_dropping_outliers(fine);

    const double turn_l = -std::atan(f.u);
    const double cos_l = std::cos(turn_l);
    const double turn_r = std::atan2(f.A, f.B);
    const double s = std::hypot(f.A, f.B) * cos_l;
    const double turn = (turn_r - turn_l) * 180 / kPi;
    if (!(s < kMaxScale && s > 1 / kMaxScale && std::abs(turn) < kMaxTurnDegrees))
        throw Error("the pictures do not match: the fit would turn the right picture by " + fixed(turn, 1) +
                    " degrees and scale it by " + fixed(s, 3) + ", more than the pictures of a stereo pair differ");
    const double t = f.C * cos_l / std::sqrt(s);

    PairAlignment a;
    a.left = turned(1 / std::sqrt(s), turn_l, cl, {cl.x, cl.y - t / 2});
    a.right = turned(std::sqrt(s), turn_r, cr, {cl.x, cl.y + t / 2});
    std::vector<cv::Point2d> common = mapped_frame(a.left, left.width(), left.height());
    const std::vector<cv::Point2d> other = mapped_frame(a.right, right.width(), right.height());
    for (std::size_t i = 0; i < other.size() && !common.empty(); ++i)
        common = clip(common, other[i], other[(i + 1) % other.size()]);
    const cv::Rect box = largest_rectangle(common);
    if (box.width < 2 || box.height < 2) throw Error("the pictures do not match: aligned, they have no common part");
    a.left.c -= box.x;
    a.left.f -= box.y;
    a.right.c -= box.x;
    a.right.f -= box.y;
    a.width = box.width;
    a.height = box.height;
    a.vertical = t;
    a.rotation = turn;
    a.scale = s;

    double sum = 0;
    for (const PointMatch& m : fine) {
        const double xl = m.xl + cl.x, yl = m.yl + cl.y, xr = m.xr + cr.x, yr = m.yr + cr.y;
        const PointMatch aligned{a.left.x(xl, yl), a.left.y(xl, yl), a.right.x(xr, yr), a.right.y(xr, yr)};
        sum += (aligned.yl - aligned.yr) * (aligned.yl - aligned.yr);
        a.inliers.push_back(aligned);
    }
    a.matches = static_cast<int>(a.inliers.size());
    a.residual = std::sqrt(sum / a.matches);
    a.shift = suggested_shift(a.inliers);
    return a;
}

StereoPair photo_cv::apply_alignment(const Raster& left, const Raster& right, const PairAlignment& a) {
    StereoPair out{Raster(a.width, a.height, kWhite), Raster(a.width, a.height, kWhite)};
    const auto warp = [](const Raster& from, Raster& to, const Affine& t) {
        if (from.empty() || to.empty()) return;
        const cv::Matx23d m(t.a, t.b, t.c, t.d, t.e, t.f);
        cv::Mat dst = photo_cv::rgbx_view(to);
        cv::warpAffine(photo_cv::rgbx_view(from), dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    };
    warp(left, out.left, a.left);
    warp(right, out.right, a.right);
    return out;
}

std::vector<PointMatch> photo_cv::rectified_matches(const Raster& left, const Raster& right) {
    const cv::Mat gl = photo_cv::grey(left);
    const cv::Mat gr = photo_cv::grey(right);
    if (gl.empty() || gr.empty()) throw Error("the pictures do not match: a picture is empty");
    std::size_t found = 0;
    std::vector<PointMatch> out;
    // A pixel and a half of rows at the working resolution.
    const double rows = 1.5 / working_factor(left.width(), left.height(), kRangeSearch.side);
    for (const PointMatch& m : matched_features(gl, gr, found, kRangeSearch))
        if (std::abs(m.yl - m.yr) <= rows && std::abs(m.xl - m.xr) <= left.width() / 3.0) out.push_back(m);
    if (static_cast<int>(out.size()) < kMinMatches) too_few(out.size(), found);
    return out;
}

}  // namespace derovar
