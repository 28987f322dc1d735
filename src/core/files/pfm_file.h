#pragma once
// Disparity maps as PFM files, the format of the Middlebury stereo benchmark: a
// text header "Pf\n<width> <height>\n-1.0\n" (one channel; the negative scale
// says little-endian), then the rows of 32-bit floats from the bottom row up.
// Unknown values are written as infinity, as the benchmark's ground truth has them.

#include "core/base/safe_file.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace derovar {

// One real value a pixel, row by row from the top.
struct FloatPicture {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    [[nodiscard]] float at(int x, int y) const {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    float& at(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

inline constexpr float kUnknownDisparity = std::numeric_limits<float>::infinity();
[[nodiscard]] inline bool known(float disparity) { return std::isfinite(disparity); }

// The bytes of a PFM file of `picture`; NaNs are written as infinity.
[[nodiscard]] Bytes encode_pfm(const FloatPicture& picture);

// Writes that file under exactly `path`, as the picture writers do:
// Error("picture is empty (W×H)") without pixels, Error("Cannot create file
// <path>") on failure, an earlier file of that name left as it was.
void write_pfm(const std::string& path, const FloatPicture& picture);

}  // namespace derovar
