#pragma once
// Pictures of the program as OpenCV matrices, for the photograph layer's own
// sources only (its public headers use none of OpenCV's types).

#include "core/raster/raster.h"

#include <opencv2/core.hpp>

namespace derovar::photo_cv {

// The picture's own pixels as a 4-channel matrix, bytes red, green, blue and the
// opaque fourth byte of every Raster word, without a copy: valid while `picture`
// keeps its size.
[[nodiscard]] cv::Mat rgbx_view(const Raster& picture);
[[nodiscard]] cv::Mat rgbx_view(Raster& picture);

// The picture's luminance, 8 bits a pixel.
[[nodiscard]] cv::Mat grey(const Raster& picture);

// The picture's colours as 3-channel blue, green, red.
[[nodiscard]] cv::Mat bgr(const Raster& picture);

}  // namespace derovar::photo_cv
