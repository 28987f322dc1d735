#include "core/stereo/recompose.h"

#include <algorithm>

namespace derovar {

Raster recompose(const Raster& left, const Raster& right, int dx, int dy) {
    const int w = right.width();
    const int h = right.height();
    Raster out(w, h);
    if (out.empty()) return out;

    // Columns x whose source x - dx lies inside the right picture: [cov_begin, cov_end).
    // 64-bit so that shifts far beyond the picture cannot overflow.
    const long long cb = std::clamp<long long>(dx, 0, w);
    const long long ce = std::clamp<long long>(static_cast<long long>(w) + dx, 0, w);
    const int cov_begin = static_cast<int>(cb);
    const int cov_end = static_cast<int>(std::max(cb, ce));
    const int left_w = std::min(left.width(), w);

    constexpr std::uint32_t kCyan = Raster::kOpaque | kAqua;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* d = out.row(y);
        const long long sy = static_cast<long long>(y) - dy;
        if (sy >= 0 && sy < h && cov_begin < cov_end) {
            const std::uint32_t* s = right.row(static_cast<int>(sy));
            std::fill(d, d + cov_begin, kCyan);
            for (int x = cov_begin; x < cov_end; ++x) d[x] = Raster::kOpaque | (s[x - dx] & kAqua);
            std::fill(d + cov_end, d + w, kCyan);
        } else {
            std::fill(d, d + w, kCyan);
        }
        if (y < left.height()) {
            const std::uint32_t* l = left.row(y);
            for (int x = 0; x < left_w; ++x) d[x] |= l[x] & kRed;
            for (int x = left_w; x < w; ++x) d[x] |= kRed;
        } else {
            for (int x = 0; x < w; ++x) d[x] |= kRed;
        }
    }
    return out;
}

Raster split_eye(const Raster& anaglyph, Eye eye, const std::function<void(int)>& column_done) {
    const int w = anaglyph.width();
    const int h = anaglyph.height();
    Raster out(w, h);
    // Walking a picture column by column jumps a whole row per pixel, which on a
    // large picture misses the cache and the TLB at every step. Wide strips of
    // columns, row by row inside a strip, read memory in order while the caller
    // still sees every column finish in order.
    constexpr int kStrip = 1024;
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int x1 = std::min(x0 + kStrip, w);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* s = anaglyph.row(y);
            std::uint32_t* d = out.row(y);
            if (eye == Eye::Left) {
                for (int x = x0; x < x1; ++x) d[x] = Raster::kOpaque | ((s[x] & 0xFFu) * 0x010101u);
            } else {
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t v = (((s[x] >> 8) & 0xFFu) + ((s[x] >> 16) & 0xFFu)) / 2;
                    d[x] = Raster::kOpaque | (v * 0x010101u);
                }
            }
        }
        if (column_done)
            for (int x = x0; x < x1; ++x) column_done(x);
    }
    return out;
}

}  // namespace derovar
