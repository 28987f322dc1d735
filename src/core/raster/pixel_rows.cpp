#include "core/raster/pixel_rows.h"

#include <cstring>

namespace derovar {

// Four bytes at a time: B G R and the next pixel's first byte (or a Bgrx32
// pixel's unused one) load as the word 0xXXRRGGBB, which byte-swapped and moved
// down is 0x00BBGGRR. The last pixel of a Bgr24 row, whose fourth byte may lie
// past the row (and past the mapped file), goes by bytes.
void words_of_row(const std::uint8_t* s, PixelOrder order, int n, std::uint32_t* d) {
    if (n <= 0) return;
    switch (order) {
    case PixelOrder::Words: std::memcpy(d, s, 4 * static_cast<std::size_t>(n)); break;
    case PixelOrder::Bgr24:
        for (int i = 0; i < n - 1; ++i, s += 3) {
            std::uint32_t w;
            std::memcpy(&w, s, 4);
            d[i] = Raster::kOpaque | __builtin_bswap32(w) >> 8;
        }
        d[n - 1] = Raster::kOpaque | word_of_bgr(s);
        break;
    case PixelOrder::Bgrx32:
        for (int i = 0; i < n; ++i, s += 4) {
            std::uint32_t w;
            std::memcpy(&w, s, 4);
            d[i] = Raster::kOpaque | __builtin_bswap32(w) >> 8;
        }
        break;
    }
}

// Four bytes at a time too, the fourth overwritten by the next pixel; the last
// pixel by bytes, so that nothing past the row is written (the next row may be
// another thread's).
void bgr_of_words(const std::uint32_t* s, int n, std::uint8_t* d) {
    if (n <= 0) return;
    for (int x = 0; x < n - 1; ++x, d += 3) {
        const std::uint32_t bgr = __builtin_bswap32(s[x] << 8);  // bytes B G R, then 0
        std::memcpy(d, &bgr, 4);
    }
    const std::uint32_t v = s[n - 1];
    d[0] = static_cast<std::uint8_t>(v >> 16);
    d[1] = static_cast<std::uint8_t>(v >> 8);
    d[2] = static_cast<std::uint8_t>(v);
}

void rgb_of_row(const std::uint8_t* s, PixelOrder order, int n, std::uint8_t* d) {
    const std::size_t w = n > 0 ? static_cast<std::size_t>(n) : 0;
    switch (order) {
    case PixelOrder::Words:  // bytes red, green, blue, unused
        for (std::size_t x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        break;
    case PixelOrder::Bgr24:
    case PixelOrder::Bgrx32: {
        const std::size_t step = bytes_per_pixel(order);
        for (std::size_t x = 0; x < w; ++x, s += step, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
        break;
    }
    }
}

}  // namespace derovar
