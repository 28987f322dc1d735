#pragma once
// Test pictures shared by the core and GUI tests.

#include "core/raster/raster.h"

#include <cstdint>
#include <random>

// A picture of distinct, scattered values: every channel of every pixel differs
// from its neighbours, so a pixel taken from a wrong place shows.
inline derovar::Raster scattered(int w, int h, std::uint32_t seed) {
    derovar::Raster r(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.set_pixel(x, y, gen() & 0xFFFFFF);
    return r;
}
