#pragma once
// A read-only view of a picture's pixels as rows of bytes, wherever they are
// stored: a Raster's words, or the pixel rows of a BMP file mapped into memory.
// The composition reads its inputs through it, so that a file's pixels go into
// the output without first being copied into a picture of their own.

#include "core/raster/raster.h"

#include <cstddef>
#include <cstdint>

namespace derovar {

// How one pixel is stored.
enum class PixelOrder {
    Words,  // 32-bit words 0x..BBGGRR (a Raster; the top byte is ignored)
    Bgr24,  // three bytes blue, green, red (a 24-bit BMP)
    Bgrx32  // four bytes blue, green, red, unused (a 32-bit BMP without compression)
};

constexpr std::size_t bytes_per_pixel(PixelOrder o) { return o == PixelOrder::Bgr24 ? 3 : 4; }

// The conversions between pixels stored as bytes blue, green, red (Bgr24, Bgrx32)
// and pixel words 0x..BBGGRR, for every reader and writer of such rows.

// The word 0x00BBGGRR of the pixel whose bytes blue, green, red begin at p.
constexpr std::uint32_t word_of_bgr(const std::uint8_t* p) {
    return p[2] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[0]) << 16;
}
// The n pixels stored in `order` from s on, as the opaque words of a Raster
// (Raster::kOpaque | 0xBBGGRR) into d; a row of words is copied as it is.
void words_of_row(const std::uint8_t* s, PixelOrder order, int n, std::uint32_t* d);
// The n words 0x..BBGGRR from s on as 3 n bytes blue, green, red from d on;
// nothing past them is written.
void bgr_of_words(const std::uint32_t* s, int n, std::uint8_t* d);

// The n pixels stored in `order` from s on as 3 n bytes red, green, blue from d
// on, the order PNG and TIFF files keep them in.
void rgb_of_row(const std::uint8_t* s, PixelOrder order, int n, std::uint8_t* d);

struct PixelRows {
    const std::uint8_t* top = nullptr;  // row 0, the top row
    std::ptrdiff_t stride = 0;          // bytes from a row to the one below it (negative for bottom-up files)
    PixelOrder order = PixelOrder::Words;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] const std::uint8_t* row(int y) const { return top + stride * y; }
    // The value 0x00BBGGRR of pixel (x, y), which must lie inside.
    [[nodiscard]] std::uint32_t value(int x, int y) const {
        const std::uint8_t* p = row(y) + bytes_per_pixel(order) * static_cast<std::size_t>(x);
        if (order == PixelOrder::Words) {
            std::uint32_t w;
            __builtin_memcpy(&w, p, sizeof w);
            return w & kColourMask;
        }
        return word_of_bgr(p);
    }
    // Columns [x0, x0 + w) of every row, as a picture of their own; the caller
    // keeps them inside.
    [[nodiscard]] PixelRows columns(int x0, int w) const {
        PixelRows r = *this;
        r.top += bytes_per_pixel(order) * static_cast<std::size_t>(x0);
        r.width = w;
        return r;
    }
};

inline PixelRows rows_of(const Raster& picture) {
    return {reinterpret_cast<const std::uint8_t*>(picture.words().data()),
            static_cast<std::ptrdiff_t>(picture.width()) * 4, PixelOrder::Words, picture.width(), picture.height()};
}

}  // namespace derovar
