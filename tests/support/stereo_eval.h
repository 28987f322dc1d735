#pragma once
// What the photograph tests and the comparison program share: the benchmark
// pairs with their ground truth (tests/data/stereo), the error measures, and the
// peers ours is measured against, run as OpenCV runs them: StereoSGBM with the
// parameters of OpenCV's stereo_match sample, and ECC image alignment
// (findTransformECC) on the whole picture.

#include "core/base/safe_file.h"
#include "core/files/pfm_file.h"
#include "core/files/picture_file.h"
#include "core/photo/alignment.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace derovar::stereo_eval {

// A PFM file's values, top row first ("Pf" only, either byte order).
inline FloatPicture read_pfm(const std::string& path) {
    const Bytes bytes = read_file(path);
    std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int w = 0, h = 0;
    double scale = 0;
    in >> magic >> w >> h >> scale;
    if (magic != "Pf" || w <= 0 || h <= 0) throw std::runtime_error(path + ": not a one-channel PFM file");
    // The header ends with one whitespace character after the scale.
    const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
    if (bytes.size() < start + static_cast<std::size_t>(w) * h * 4) throw std::runtime_error(path + ": cut short");
    FloatPicture p{w, h, std::vector<float>(static_cast<std::size_t>(w) * h)};
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* b = bytes.data() + start + (static_cast<std::size_t>(row) * w + x) * 4;
            const std::uint32_t bits = scale < 0 ? (b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24)
                                                 : (b[3] | b[2] << 8 | b[1] << 16 | std::uint32_t(b[0]) << 24);
            p.at(x, h - 1 - row) = std::bit_cast<float>(bits);
        }
    return p;
}

struct BenchmarkPair {
    std::string name;
    Raster left, right;
    FloatPicture truth;  // the left picture's disparity, infinity where unknown
    Raster nonocc;       // 255 where the truth is known and seen in both pictures
};

inline BenchmarkPair benchmark_pair(const std::string& folder, const std::string& name) {
    const std::string dir = folder + "/" + name + "/";
    return {name, read_picture(dir + "left.png"), read_picture(dir + "right.png"), read_pfm(dir + "disp.pfm"),
            read_picture(dir + "nonocc.png")};
}

struct DisparityScore {
    double bad = 0;      // share of the non-occluded pixels off by more than the threshold, unknown ones counted
    double density = 0;  // share of the non-occluded pixels with a value
};

inline DisparityScore score(const FloatPicture& d, const BenchmarkPair& p, double threshold = 2.0) {
    long long total = 0, bad = 0, valued = 0;
    for (int y = 0; y < p.truth.height; ++y)
        for (int x = 0; x < p.truth.width; ++x) {
            if ((p.nonocc.pixel(x, y) & 0xFF) < 128 || !known(p.truth.at(x, y))) continue;
            ++total;
            const float v = x < d.width && y < d.height ? d.at(x, y) : kUnknownDisparity;
            if (known(v)) ++valued;
            if (!known(v) || std::abs(v - p.truth.at(x, y)) > threshold) ++bad;
        }
    return {static_cast<double>(bad) / total, static_cast<double>(valued) / total};
}

inline cv::Mat bgr_of(const Raster& r) {
    cv::Mat rgbx(r.height(), r.width(), CV_8UC4, const_cast<std::uint32_t*>(r.words().data()));
    cv::Mat out;
    cv::cvtColor(rgbx, out, cv::COLOR_RGBA2BGR);
    return out;
}

inline Raster raster_of(const cv::Mat& bgr) {
    Raster out(bgr.cols, bgr.rows);
    cv::Mat rgbx(out.height(), out.width(), CV_8UC4, out.words().data());
    cv::cvtColor(bgr, rgbx, cv::COLOR_BGR2RGBA);
    return out;
}

// OpenCV's stereo_match sample, its SGBM settings for colour pictures as given:
// block 3, P1 = 8 cn 9, P2 = 32 cn 9, pre-filter cap 63, disparities 0 ..
// ((W / 8) + 15) & -16, uniqueness 10, speckle window 100 and range 32, left-right
// difference 1. Its unknown pixels (below the minimum) are infinity here.
inline FloatPicture sgbm_sample(const Raster& left, const Raster& right) {
    const cv::Mat l = bgr_of(left), r = bgr_of(right);
    const int block = 3, cn = 3;
    const int count = ((left.width() / 8) + 15) & -16;
    cv::Ptr<cv::StereoSGBM> sgbm =
        cv::StereoSGBM::create(0, count, block, 8 * cn * block * block, 32 * cn * block * block, 1, 63, 10, 100, 32);
    cv::Mat disp;
    sgbm->compute(l, r, disp);
    FloatPicture out{
        left.width(), left.height(),
        std::vector<float>(static_cast<std::size_t>(left.width()) * static_cast<std::size_t>(left.height()))};
    for (int y = 0; y < disp.rows; ++y)
        for (int x = 0; x < disp.cols; ++x) {
            const short v = disp.at<short>(y, x);
            out.at(x, y) = v < 0 ? kUnknownDisparity : static_cast<float>(v) / 16.0f;
        }
    return out;
}

// A known misalignment of the right picture: moved `vertical` rows down, turned
// `degrees` clockwise and scaled by `scale`, about its centre.
struct Misalignment {
    double vertical = 0;
    double degrees = 0;
    double scale = 1;
};

inline Affine misalignment_map(const Misalignment& m, int w, int h) {
    const double t = m.degrees * M_PI / 180;
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    Affine a;
    a.a = m.scale * std::cos(t);
    a.b = -m.scale * std::sin(t);
    a.d = m.scale * std::sin(t);
    a.e = m.scale * std::cos(t);
    a.c = cx - (a.a * cx + a.b * cy);
    a.f = cy + m.vertical - (a.d * cx + a.e * cy);
    return a;
}

inline Raster warped(const Raster& picture, const Affine& a) {
    const cv::Mat src = bgr_of(picture);
    cv::Mat dst;
    cv::warpAffine(src, dst, cv::Matx23d(a.a, a.b, a.c, a.d, a.e, a.f), src.size(), cv::INTER_CUBIC,
                   cv::BORDER_REFLECT);
    return raster_of(dst);
}

// A point map from the (misaligned) right picture's pixels to the aligned right
// picture's, with the left picture's.
struct AlignedMaps {
    Affine left, right;
};

// The true rows' difference after an alignment: every pixel of known disparity d
// that both pictures see, at (x, y) in the left and (x - d, y) in the right picture
// before the misalignment `mis`, is followed through the misalignment and the
// alignment (left_row(x, y) and right_row(x, y): the aligned rows of a left and of a
// right picture's point); the result is the root mean square of its rows' difference.
template <class LeftRow, class RightRow>
double row_residual(const BenchmarkPair& p, const Affine& mis, LeftRow left_row, RightRow right_row) {
    double sum = 0;
    long long n = 0;
    for (int y = 0; y < p.truth.height; ++y)
        for (int x = 0; x < p.truth.width; ++x) {
            if ((p.nonocc.pixel(x, y) & 0xFF) < 128 || !known(p.truth.at(x, y))) continue;
            const double xr = x - p.truth.at(x, y);
            const double dy = left_row(x, y) - right_row(mis.x(xr, y), mis.y(xr, y));
            sum += dy * dy;
            ++n;
        }
    return std::sqrt(sum / static_cast<double>(n));
}

inline double true_row_residual(const BenchmarkPair& p, const Affine& mis, const AlignedMaps& maps) {
    return row_residual(
        p, mis, [&](double x, double y) { return maps.left.y(x, y); },
        [&](double x, double y) { return maps.right.y(x, y); });
}

// ECC alignment of the right picture onto the left one over the whole picture
// (grey, affine motion, from no motion), as a whole-picture aligner does it: the
// map from right picture pixels to aligned ones; the left picture stays.
inline AlignedMaps ecc_alignment(const Raster& left, const Raster& right, int motion = cv::MOTION_AFFINE) {
    cv::Mat gl, gr;
    cv::cvtColor(bgr_of(left), gl, cv::COLOR_BGR2GRAY);
    cv::cvtColor(bgr_of(right), gr, cv::COLOR_BGR2GRAY);
    cv::Mat warp = cv::Mat::eye(2, 3, CV_32F);
    cv::findTransformECC(gl, gr, warp, motion,
                         cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 1e-6), cv::noArray(),
                         5);
    // warp maps left (template) pixels to right ones: the aligned right picture is
    // right(warp(p)), so a right pixel q lands at warp^-1(q).
    cv::Mat inv;
    cv::invertAffineTransform(warp, inv);
    AlignedMaps m;
    m.right = {inv.at<float>(0, 0), inv.at<float>(0, 1), inv.at<float>(0, 2),
               inv.at<float>(1, 0), inv.at<float>(1, 1), inv.at<float>(1, 2)};
    return m;
}

// The same for ECC with a homography (the left picture stays): the true rows'
// difference after it, as true_row_residual measures it.
inline double ecc_homography_residual(const BenchmarkPair& p, const Raster& right, const Affine& mis) {
    cv::Mat gl, gr;
    cv::cvtColor(bgr_of(p.left), gl, cv::COLOR_BGR2GRAY);
    cv::cvtColor(bgr_of(right), gr, cv::COLOR_BGR2GRAY);
    cv::Mat warp = cv::Mat::eye(3, 3, CV_32F);
    cv::findTransformECC(gl, gr, warp, cv::MOTION_HOMOGRAPHY,
                         cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 200, 1e-6), cv::noArray(),
                         5);
    const cv::Matx33d inv = cv::Matx33d(cv::Mat(warp.inv()));
    return row_residual(
        p, mis, [](double, double y) { return y; },
        [&](double x, double y) {
            return (inv(1, 0) * x + inv(1, 1) * y + inv(1, 2)) / (inv(2, 0) * x + inv(2, 1) * y + inv(2, 2));
        });
}

// `picture` enlarged to w x h with a little noise of a camera's sensor (the same
// for the same seed): a large photograph with detail at every scale.
inline Raster enlarged(const Raster& picture, int w, int h, int seed) {
    cv::Mat big;
    cv::resize(bgr_of(picture), big, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    cv::Mat noise(big.size(), CV_16SC3);
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    rng.fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::Mat noisy;
    big.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(big, CV_8UC3);
    return raster_of(big);
}

}  // namespace derovar::stereo_eval
