#include "core/raster/raster.h"

#include "core/base/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace derovar {

namespace {
// A rectangle wholly outside comes back inverted, such as left 20 and right 10 in a picture 10
// wide, so callers test empty() before looping.
Rect clip(Rect r, int w, int h) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
}

// The top byte of the result is not meaningful: NotSrc turns 0xFF0000FF into 0x00FFFF00. The
// caller masks it and sets kOpaque again.
inline std::uint32_t apply(Rop rop, std::uint32_t s, std::uint32_t d) {
    switch (rop) {
    case Rop::Copy: return s;
    case Rop::And: return s & d;
    case Rop::Or: return s | d;
    case Rop::NotSrc: return ~s;
    case Rop::NotSrcOrDst: return ~(s | d);
    }
    return d;
}
}  // namespace

Raster::Raster(int width, int height, std::uint32_t fill) { reset(width, height, fill); }

void Raster::reset(int width, int height, std::uint32_t fill) {
    w_ = std::max(width, 0);
    h_ = std::max(height, 0);
    // One zero side makes both zero, so 5 x 0 and 0 x 7 compare equal.
    if (w_ == 0 || h_ == 0) w_ = h_ = 0;
    reserve_large(data_, static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_));
    data_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), kOpaque | (fill & kColourMask));
}

void Raster::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == w_ && height == h_) return;
    Raster bigger(width, height, kWhite);
    // Uses the new picture's own sides, since reset may have collapsed them to 0.
    const int cw = std::min(w_, bigger.w_);
    const int ch = std::min(h_, bigger.h_);
    for (int y = 0; y < ch; ++y)
        std::memcpy(bigger.row(y), row(y), sizeof(std::uint32_t) * static_cast<std::size_t>(cw));
    *this = std::move(bigger);
}

void Raster::fill(std::uint32_t colour) { std::fill(data_.begin(), data_.end(), kOpaque | (colour & kColourMask)); }

void Raster::fill_rect(Rect r, std::uint32_t colour) {
    r = clip(r, w_, h_);
    if (r.empty()) return;
    const std::uint32_t v = kOpaque | (colour & kColourMask);
    for (int y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, v);
}

void Raster::invert_rect(Rect r) {
    r = clip(r, w_, h_);
    if (r.empty()) return;
    for (int y = r.top; y < r.bottom; ++y)
        for (std::uint32_t* p = row(y) + r.left; p != row(y) + r.right; ++p) *p ^= kColourMask;
}

QImage Raster::image_view() const {
    if (empty()) return {};
    return QImage(reinterpret_cast<const uchar*>(data_.data()), w_, h_, w_ * 4, QImage::Format_RGBX8888);
}

QImage Raster::to_qimage() const { return image_view().copy(); }

Raster Raster::from_qimage(const QImage& image) {
    Raster r;
    if (image.isNull()) return r;
    r.reset(image.width(), image.height());
    // Converted a band of rows at a time: a whole converted copy would add a third
    // picture to the one read and this one (a 16-bit PNG of 2^26 pixels is 512 MB
    // as Qt reads it). Each pixel converts on its own, so bands give the same pixels.
    const int band = std::max(1, (1 << 16) / std::max(r.w_, 1));
    for (int top = 0; top < r.h_; top += band) {
        const int rows = std::min(band, r.h_ - top);
        const QImage rgb = image.copy(0, top, r.w_, rows).convertToFormat(QImage::Format_RGBX8888);
        for (int y = 0; y < rows; ++y) {
            std::uint32_t* row = r.row(top + y);
            std::memcpy(row, rgb.constScanLine(y), sizeof(std::uint32_t) * static_cast<std::size_t>(r.w_));
            for (std::uint32_t* p = row; p != row + r.w_; ++p) *p |= kOpaque;
        }
    }
    return r;
}

void copy_rect(Raster& dst, Rect dr, const Raster& src, Rect sr, Rop rop) {
    if (dr.empty() || sr.empty()) return;
    const Rect target = clip(dr, dst.width(), dst.height());
    if (target.empty() || src.empty()) return;
    const long long dw = dr.width(), dh = dr.height(), sw = sr.width(), sh = sr.height();
    const bool same_size = dw == sw && dh == sh;

    // Source column of each target column, computed once per call.
    std::vector<int> sx(static_cast<std::size_t>(target.width()));
    // Offsets count from the unclipped dr, so clipping doesn't shift the mapping. They are never
    // negative, so the division rounds down: 3 source columns over 5 target ones give 0, 0, 1, 1,
    // 2.
    for (int x = target.left; x < target.right; ++x)
        sx[static_cast<std::size_t>(x - target.left)] =
            same_size ? sr.left + (x - dr.left) : static_cast<int>(sr.left + (x - dr.left) * sw / dw);

    for (int y = target.top; y < target.bottom; ++y) {
        const long long syl = same_size ? sr.top + (y - dr.top) : sr.top + (y - dr.top) * sh / dh;
        // sr is not clipped, as that would change the scale; source rows and columns outside src
        // are skipped one by one.
        if (syl < 0 || syl >= src.height()) continue;
        const std::uint32_t* s = src.row(static_cast<int>(syl));
        std::uint32_t* d = dst.row(y);
        for (int x = target.left; x < target.right; ++x) {
            const int c = sx[static_cast<std::size_t>(x - target.left)];
            if (c < 0 || c >= src.width()) continue;
            d[x] = Raster::kOpaque | (apply(rop, s[c], d[x]) & kColourMask);
        }
    }
}

}  // namespace derovar
