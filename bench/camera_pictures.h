#pragma once
// The camera-sized pictures the file benchmarks time (4000 x 3000): colour
// anaglyphs of a photograph-like pair (smooth shading, fine noise, the right
// eye's picture shifted) and of a drawing (black strokes on white, as the render
// draws them).

#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"
#include "core/stereo/compose.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace bench {

inline constexpr int kWidth = 4000, kHeight = 3000;

inline derovar::Raster photo_like(int shift) {
    derovar::Raster p(kWidth, kHeight);
    std::mt19937 gen(7);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x + shift;
            const auto channel = [&](int base, int period) {
                const double wave = 0.5 + 0.5 * std::sin(sx / static_cast<double>(period) + y / 170.0);
                return static_cast<std::uint32_t>(
                    std::clamp(base + static_cast<int>(150 * wave) + static_cast<int>(gen() % 9) - 4, 0, 255));
            };
            p.set_pixel(x, y, channel(40, 90) | channel(60, 130) << 8 | channel(20, 57) << 16);
        }
    return p;
}

// Strokes two pixels wide across the picture, horizontal, vertical and slanting.
inline derovar::Raster drawing(int shift) {
    derovar::Raster p(kWidth, kHeight, derovar::kWhite);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x + shift;
            if (sx % 61 < 2 || y % 47 < 2 || (sx + 2 * y) % 89 < 2) p.set_pixel(x, y, derovar::kBlack);
        }
    return p;
}

// 0: the photograph's anaglyph, 1: the drawing's.
inline const derovar::Raster& anaglyph(std::int64_t which) {
    using derovar::compose, derovar::rows_of;
    static const derovar::Raster photo = [] { return compose(rows_of(photo_like(0)), rows_of(photo_like(12)), {}); }();
    static const derovar::Raster drawn = [] { return compose(rows_of(drawing(0)), rows_of(drawing(12)), {}); }();
    return which == 0 ? photo : drawn;
}

}  // namespace bench
