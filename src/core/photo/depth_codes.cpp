#include "core/photo/disparity.h"

#include <algorithm>
#include <cmath>

namespace derovar {

Raster depth_codes(const PairDisparity& disparity, std::int64_t eye_separation, std::int32_t view_distance, int dx,
                   int dy, int width, int height) {
    Raster out(std::max(0, width), std::max(0, height), kWhite);
    const double e = static_cast<double>(eye_separation);
    const double d_view = view_distance;
    // The code of a point of disparity d, with the right picture moved dx columns.
    const auto code = [&](float d) -> std::uint32_t {
        if (!std::isfinite(d)) return kWhite;
        const double p = dx - static_cast<double>(d);
        if (!(p < e)) return kWhite;
        const double c = std::round(e * d_view / (e - p));
        // A viewer at or behind the screen (D <= 0) sees no depth in front of the eyes.
        if (!(c >= 1)) return kWhite;
        return static_cast<std::uint32_t>(std::min(c, static_cast<double>(kWhite - 1)));
    };
    const FloatPicture& l = disparity.left;
    const FloatPicture& r = disparity.right;
    for (int y = 0; y < out.height(); ++y) {
        std::uint32_t* row = out.row(y);
        const long long ry = static_cast<long long>(y) - dy;
        for (int x = 0; x < out.width(); ++x) {
            std::uint32_t c = x < l.width && y < l.height ? code(l.at(x, y)) : kWhite;
            const long long rx = static_cast<long long>(x) - dx;
            if (rx >= 0 && ry >= 0 && rx < r.width && ry < r.height)
                c = std::min(c, code(r.at(static_cast<int>(rx), static_cast<int>(ry))));
            row[x] = Raster::kOpaque | c;
        }
    }
    return out;
}

}  // namespace derovar
