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
        return p[2] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[0]) << 16;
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
