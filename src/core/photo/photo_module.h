#pragma once
// The half of the photograph layer that runs on OpenCV is a module of its own,
// loaded on the first call that needs it. OpenCV's stereo filters bring some 150
// shared libraries with them, whose loading cost every start of a program linked
// to them about 30 ms (derovar-cli --help took twice as long, every compose and
// render with it); loaded on demand, only the work on photographs pays for it.
//
// The module exports one C function that returns its table of kernels; the
// layer's public functions (alignment.h, disparity.h) call through that table.
// The module is looked for beside the running program and in the folder above it
// (where the build puts the test and benchmark programs one level down).

#include "core/photo/alignment.h"
#include "core/photo/disparity.h"

#include <string>
#include <vector>

namespace derovar {

// The file name of the module.
inline constexpr const char* kPhotoModule = "libderovar_photo_cv.so";
// Raised with every change of PhotoKernels, so that a program never calls into a
// module of another build.
inline constexpr int kPhotoKernelsVersion = 1;

struct PhotoKernels {
    int version = kPhotoKernelsVersion;
    PairAlignment (*find_alignment)(const Raster& left, const Raster& right) = nullptr;
    StereoPair (*apply_alignment)(const Raster& left, const Raster& right, const PairAlignment& a) = nullptr;
    std::vector<PointMatch> (*rectified_matches)(const Raster& left, const Raster& right) = nullptr;
    PairDisparity (*compute_disparity)(const Raster& left, const Raster& right, DisparityRange range,
                                       const PhotoProgress& progress) = nullptr;
};

// The kernels of the module, loaded once; throws Error naming the module and why
// it could not be loaded (then the next call tries again).
[[nodiscard]] const PhotoKernels& photo_kernels();

// The module's own implementations, which its table points to.
namespace photo_cv {
[[nodiscard]] PairAlignment find_alignment(const Raster& left, const Raster& right);
[[nodiscard]] StereoPair apply_alignment(const Raster& left, const Raster& right, const PairAlignment& a);
[[nodiscard]] std::vector<PointMatch> rectified_matches(const Raster& left, const Raster& right);
[[nodiscard]] PairDisparity compute_disparity(const Raster& left, const Raster& right, DisparityRange range,
                                              const PhotoProgress& progress);
}  // namespace photo_cv

}  // namespace derovar

// The module's entry point.
extern "C" const derovar::PhotoKernels* derovar_photo_kernels();
