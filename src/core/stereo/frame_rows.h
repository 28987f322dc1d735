#pragma once
// Rows of one eye's frame for the composition: the eye's picture moved by (dx, dy)
// in a frame of the composition's width, white where the picture does not reach,
// as words whatever the picture's storage.

#include "core/raster/pixel_rows.h"

#include <cstdint>
#include <vector>

namespace derovar {

class FrameRows {
public:
    // Frame pixel (x, y) shows the picture's pixel (x - dx, y - dy); shifts of any
    // size are allowed.
    FrameRows(const PixelRows& picture, int frame_width, int dx, int dy);

    // The W words of frame row y (0x..BBGGRR; the top byte is not defined),
    // valid until the next call.
    const std::uint32_t* row(int y);

private:
    PixelRows src_;
    int dx_, dy_;
    int begin_ = 0, end_ = 0;  // frame columns whose picture column exists
    bool in_place_ = false;
    std::vector<std::uint32_t> white_, buffer_;
};

}  // namespace derovar
