#include "core/stereo/frame_rows.h"

#include <algorithm>

namespace derovar {

namespace {

constexpr std::uint32_t kWhiteWord = Raster::kOpaque | kWhite;

}  // namespace

FrameRows::FrameRows(const PixelRows& picture, int frame_width, int dx, int dy) : src_(picture), dx_(dx), dy_(dy) {
    // Frame columns x whose picture column x - dx exists: [begin_, end_).
    // 64-bit so that shifts far beyond the picture cannot overflow.
    const long long begin = std::clamp<long long>(dx, 0, frame_width);
    const long long end = std::clamp<long long>(static_cast<long long>(dx) + picture.width, 0, frame_width);
    begin_ = static_cast<int>(begin);
    end_ = static_cast<int>(std::max(begin, end));
    if (picture.empty()) begin_ = end_ = 0;
    const auto n = static_cast<std::size_t>(frame_width);
    white_.assign(n, kWhiteWord);
    buffer_.assign(n, kWhiteWord);
    // A picture of words that covers the whole frame row is read where it is.
    in_place_ = picture.order == PixelOrder::Words && begin_ == 0 && end_ == frame_width;
}

const std::uint32_t* FrameRows::row(int y) {
    const long long sy = static_cast<long long>(y) - dy_;
    if (sy < 0 || sy >= src_.height || begin_ == end_) return white_.data();
    const std::uint8_t* s = src_.row(static_cast<int>(sy));
    if (in_place_) return reinterpret_cast<const std::uint32_t*>(s) - dx_;
    std::uint32_t* d = buffer_.data();
    const std::size_t first = static_cast<std::size_t>(begin_ - dx_);  // the picture's column at begin_
    words_of_row(s + bytes_per_pixel(src_.order) * first, src_.order, end_ - begin_, d + begin_);
    return d;
}

}  // namespace derovar
