// The module's entry point: its table of kernels.
#include "core/photo/photo_module.h"

namespace {

const derovar::PhotoKernels kKernels{derovar::kPhotoKernelsVersion, &derovar::photo_cv::find_alignment,
                                     &derovar::photo_cv::apply_alignment, &derovar::photo_cv::rectified_matches,
                                     &derovar::photo_cv::compute_disparity};

}  // namespace

extern "C" __attribute__((visibility("default"))) const derovar::PhotoKernels* derovar_photo_kernels() {
    return &kKernels;
}
