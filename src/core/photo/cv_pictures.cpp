#include "core/photo/cv_pictures.h"

#include <opencv2/imgproc.hpp>

namespace derovar::photo_cv {

cv::Mat rgbx_view(const Raster& picture) {
    // OpenCV's matrix type has no read-only view; nothing here writes through it.
    return rgbx_view(const_cast<Raster&>(picture));
}

cv::Mat rgbx_view(Raster& picture) {
    if (picture.empty()) return {};
    return {picture.height(), picture.width(), CV_8UC4, picture.words().data()};
}

cv::Mat grey(const Raster& picture) {
    cv::Mat out;
    if (!picture.empty()) cv::cvtColor(rgbx_view(picture), out, cv::COLOR_RGBA2GRAY);
    return out;
}

cv::Mat bgr(const Raster& picture) {
    cv::Mat out;
    if (!picture.empty()) cv::cvtColor(rgbx_view(picture), out, cv::COLOR_RGBA2BGR);
    return out;
}

}  // namespace derovar::photo_cv
