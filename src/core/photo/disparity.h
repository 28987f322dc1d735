#pragma once
// The disparities of a rectified stereo pair of photographs, and the depth codes
// of the 3D cursor made from them.
//
// Disparity d at a left pixel (x, y) says that the same scene point lies at
// (x - d, y) in the right picture (the Middlebury benchmark's convention): near
// things have larger disparities than far ones.
//
// How: OpenCV's semi-global matcher (StereoSGBM, its three-way variant) runs from
// the left picture and from the right one; the two are checked against each other
// (left-right consistency) and each is refined by a weighted-least-squares filter
// guided by its picture's colours (ximgproc's DisparityWLSFilter), which gives
// sub-pixel values whose edges follow the picture's. Pixels that the consistency
// check leaves without support nearby, and surfaces without any detail nearby,
// are unknown.
// Pictures above kDisparityWorkPixels are matched at a reduced resolution and the
// result refined at full resolution by an edge-aware filter guided by the full
// picture.

#include "core/files/pfm_file.h"
#include "core/photo/alignment.h"
#include "core/raster/raster.h"
#include "core/stereo/geometry.h"

#include <atomic>
#include <exception>
#include <functional>

namespace derovar {

// Whole-pixel disparities searched, both ends included.
struct DisparityRange {
    int min = 0;
    int max = 0;
    friend bool operator==(const DisparityRange&, const DisparityRange&) = default;
};

// The range of the matches' disparities xl - xr, from their 1st to their 99th
// percentile, widened on each side by a quarter of its span and at least 6 pixels:
// features are rarer on the smooth surfaces that often stand nearest.
[[nodiscard]] DisparityRange range_from_matches(const std::vector<PointMatch>& matches);

// Matching works on at most this many pixels.
inline constexpr long long kDisparityWorkPixels = 500000;

// Thrown when the work is called off.
class Cancelled : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

// Where a long computation reports how far it is (0..100) and learns that it is
// no longer wanted; both are asked from the computing thread.
struct PhotoProgress {
    std::function<void(int percent)> progress;
    const std::atomic<bool>* cancel = nullptr;
    void report(int percent) const;  // throws Cancelled once *cancel is set
};

// The disparities of both pictures, each of the size of the part both pictures
// cover (from their top-left corners). The left picture's pixel (x, y) of
// disparity d shows what the right one shows at (x - d, y); the right picture's
// pixel (x, y) of disparity d what the left one shows at (x + d, y). So d is the
// same for one scene point in both.
struct PairDisparity {
    FloatPicture left;
    FloatPicture right;
};

// Throws Error for a range wider than the picture and Cancelled when called off.
[[nodiscard]] PairDisparity compute_disparity(const Raster& left, const Raster& right, DisparityRange range,
                                              const PhotoProgress& progress = {});

// The depth codes of a disparity map seen as the window shows the pair: in a frame
// of width x height pixels, with the right picture moved dx columns right and dy
// rows down, for the viewer's eye distance e and screen distance D in pixels.
//
// A scene point of disparity d shows at the left picture's (x, y) and at the right
// picture's (x - d, y), which the move puts at (x - d + dx, y + dy): its parallax on
// the screen is p = dx - d, and the projection (p = e z / (D + z)) gives its depth
// z = p D / (e - p) and the code z + D = e D / (e - p). Frame pixel (X, Y) shows
// the left picture's (X, Y) to one eye and the right picture's (X - dx, Y - dy) to
// the other; it takes the nearer (smaller) of their codes, as a render's depth map
// does. Unknown disparities, parallaxes of e or more (farther than infinity) and
// places outside the pictures count as nothing known there (0xFFFFFF). Codes are
// rounded and kept in 1 .. 0xFFFFFE.
[[nodiscard]] Raster depth_codes(const PairDisparity& disparity, std::int64_t eye_separation,
                                 std::int32_t view_distance, int dx, int dy, int width, int height);

}  // namespace derovar
