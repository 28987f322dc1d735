#include "core/photo/disparity.h"

#include "core/base/errors.h"
#include "core/base/parallel.h"
#include "core/photo/cv_pictures.h"
#include "core/photo/photo_module.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/disparity_filter.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <cmath>

namespace derovar {

namespace {

// The matcher's block and the filter's strength, chosen on the benchmark pairs the
// tests hold (tests/data/stereo), where they leave the fewest pixels off by more
// than 2 (block 3 against 5 or 7; the filter's own defaults otherwise).
constexpr int kBlock = 3;
constexpr double kLambda = 8000;
constexpr double kSigmaColour = 1.2;
// A pixel is unknown where the consistent matches around it, as the filter spreads
// them, give it less support than this (of 255).
constexpr double kMinSupport = 5;

// Where the picture has detail within kDetailReach pixels: a local gradient
// (Sobel, on the grey picture) of at least kDetail levels. Chosen as the block
// and filter above; at this reach the benchmark pairs lose almost nothing to it.
constexpr int kDetailReach = 12;
constexpr double kDetail = 8;

cv::Mat near_detail(const cv::Mat& bgr) {
    cv::Mat grey, gx, gy, magnitude;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, magnitude);
    cv::Mat detail = magnitude >= kDetail;
    cv::Mat reach;
    const cv::Size round(2 * kDetailReach + 1, 2 * kDetailReach + 1);
    cv::dilate(detail, reach, cv::getStructuringElement(cv::MORPH_ELLIPSE, round));
    return reach;
}

}  // namespace

PairDisparity photo_cv::compute_disparity(const Raster& left, const Raster& right, DisparityRange range,
                                          const PhotoProgress& progress) {
    const int w = std::min(left.width(), right.width());
    const int h = std::min(left.height(), right.height());
    PairDisparity out;
    for (FloatPicture* view : {&out.left, &out.right}) {
        *view = {std::max(0, w), std::max(0, h), {}};
        view->values.assign(static_cast<std::size_t>(view->width) * static_cast<std::size_t>(view->height),
                            kUnknownDisparity);
    }
    if (w <= 0 || h <= 0) return out;
    if (range.max < range.min) std::swap(range.min, range.max);
    if (static_cast<long long>(range.max) - range.min >= w)
        throw Error("disparity range " + std::to_string(range.min) + ".." + std::to_string(range.max) +
                    " is wider than the picture (" + std::to_string(w) + " pixels)");
    progress.report(0);

    const cv::Rect common(0, 0, w, h);
    const cv::Mat full_l = photo_cv::bgr(left)(common);
    const cv::Mat full_r = photo_cv::bgr(right)(common);
    // Large pictures are matched at a reduced resolution: the matcher's work grows
    // with pixels times disparities.
    const double pixels = static_cast<double>(w) * h;
    const double factor = pixels > kDisparityWorkPixels ? std::sqrt(kDisparityWorkPixels / pixels) : 1.0;
    cv::Mat work_l = full_l, work_r = full_r;
    if (factor < 1) {
        cv::resize(full_l, work_l, cv::Size(), factor, factor, cv::INTER_AREA);
        cv::resize(full_r, work_r, cv::Size(), factor, factor, cv::INTER_AREA);
    }
    const int min_d = static_cast<int>(std::floor(range.min * factor));
    const int max_d = static_cast<int>(std::ceil(range.max * factor));
    const int count = ((max_d - min_d + 1) + 15) / 16 * 16;

    // The matchers leave the columns without a partner in the other picture
    // unknown: the left one those on the left, the right one those on the right
    // (and the other way round for negative disparities). Pictures widened on both
    // sides let both reach the edges (what lies beyond an edge repeats it, and the
    // consistency check weighs down what they get wrong there).
    const int pad = std::max(std::abs(min_d), std::abs(min_d + count));
    cv::Mat padded_l, padded_r;
    cv::copyMakeBorder(work_l, padded_l, 0, 0, pad, pad, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(work_r, padded_r, 0, 0, pad, pad, cv::BORDER_REPLICATE);
    progress.report(5);

    const int channels = 3;
    const cv::Ptr<cv::StereoSGBM> matcher =
        cv::StereoSGBM::create(min_d, count, kBlock, 8 * channels * kBlock * kBlock, 32 * channels * kBlock * kBlock, 0,
                               63, 0, 0, 0, cv::StereoSGBM::MODE_SGBM_3WAY);
    // The filters set the left matcher as they need it (no uniqueness or speckle
    // filtering, no consistency limit: they check consistency themselves).
    const cv::Ptr<cv::ximgproc::DisparityWLSFilter> filters[2] = {cv::ximgproc::createDisparityWLSFilter(matcher),
                                                                  cv::ximgproc::createDisparityWLSFilter(matcher)};
    const cv::Ptr<cv::StereoMatcher> right_matcher = cv::ximgproc::createRightMatcher(matcher);
    cv::Mat disp_l, disp_r;
    run_parts(2, [&](std::size_t i) {
        if (i == 0)
            matcher->compute(padded_l, padded_r, disp_l);
        else
            right_matcher->compute(padded_r, padded_l, disp_r);
    });
    progress.report(50);

    // The right picture's disparity is refined as the left one's, seen in a mirror:
    // mirrored, the right picture is a left one, and its disparities (negative from
    // the right matcher) turn positive.
    cv::Mat mirrored_l, mirrored_r, mirrored_disp_l, mirrored_disp_r;
    cv::flip(padded_l, mirrored_l, 1);
    cv::flip(padded_r, mirrored_r, 1);
    cv::flip(-disp_l, mirrored_disp_l, 1);
    cv::flip(-disp_r, mirrored_disp_r, 1);
    const cv::Rect inner_l(pad, 0, work_l.cols, work_l.rows);
    const cv::Rect inner_r(pad, 0, work_r.cols, work_r.rows);
    struct View {
        const cv::Mat* disp;
        const cv::Mat* other;
        const cv::Mat* guide;
        const cv::Mat* full;
        cv::Rect inner;
        bool mirrored;
        FloatPicture* out;
    };
    const View views[2] = {{&disp_l, &disp_r, &padded_l, &full_l, inner_l, false, &out.left},
                           {&mirrored_disp_r, &mirrored_disp_l, &mirrored_r, &full_r, inner_r, true, &out.right}};
    run_parts(2, [&](std::size_t i) {
        const View& v = views[i];
        const cv::Ptr<cv::ximgproc::DisparityWLSFilter>& f = filters[i];
        f->setLambda(kLambda);
        f->setSigmaColor(kSigmaColour);
        cv::Mat filtered;
        f->filter(*v.disp, *v.guide, filtered, *v.other, v.inner);
        if (i == 0) progress.report(70);

        cv::Mat values;
        filtered(v.inner).convertTo(values, CV_32F, 1.0 / 16);
        // The filter fills every pixel. The confidence of its left-right check,
        // spread as the filter spreads the values, says which of them rest on
        // consistent matches nearby and which only on the filter's guess.
        const cv::Mat guide = (*v.guide)(v.inner);
        cv::Mat support;
        cv::ximgproc::fastGlobalSmootherFilter(guide, f->getConfidenceMap()(v.inner), support, kLambda, kSigmaColour);
        cv::Mat known = support > kMinSupport;
        // A surface without any detail near it (a clear sky, a white wall, the paper
        // around a drawing) gives the matcher nothing: the filter's values there are
        // guesses, however smooth.
        known &= near_detail(guide);
        if (v.mirrored) {
            cv::flip(values.clone(), values, 1);
            cv::flip(known.clone(), known, 1);
        }
        if (i == 0) progress.report(85);
        if (factor < 1) {
            // Back to full resolution, the values scaled with it, then smoothed along
            // the full picture's edges so that they follow them and not the coarse grid.
            cv::Mat up, up_known;
            cv::resize(values, up, v.full->size(), 0, 0, cv::INTER_LINEAR);
            up *= 1.0 / factor;
            cv::resize(known, up_known, v.full->size(), 0, 0, cv::INTER_NEAREST);
            cv::ximgproc::fastGlobalSmootherFilter(*v.full, up, values, 400.0, 4.0);
            known = up_known;
        }
        for (int y = 0; y < h; ++y) {
            const float* value = values.ptr<float>(y);
            const unsigned char* k = known.ptr<unsigned char>(y);
            for (int x = 0; x < w; ++x)
                if (k[x] != 0) v.out->at(x, y) = value[x];
        }
    });
    progress.report(100);
    return out;
}

}  // namespace derovar
