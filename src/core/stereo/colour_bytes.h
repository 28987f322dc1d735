#pragma once
// The colour anaglyph straight from the bytes of two 24-bit pictures into those of
// a 24-bit BMP: the fast path of compose_bmp24 for the program's own anaglyph of
// two BMP files. It must give the bytes of encode_bmp24(compose(...)).

#include "core/raster/pixel_rows.h"
#include "core/stereo/compose.h"

#include <cstddef>
#include <cstdint>

namespace derovar {

// The colour anaglyph of two 24-bit pictures into a 24-bit BMP, byte for byte: each
// byte of the output is the byte of the same channel of the picture whose filter
// passes that channel, or white where the moved picture does not reach. One
// picture gives two channels and the other one, so a row is the two-channel
// picture's bytes copied whole, then every third byte set from the other; no
// words in between.
// Writes every pixel row (`stride` bytes apart, bottom row first, padding zero) of
// a file of the composed size and gives true; gives false, writing nothing, for
// every composition it does not make (other methods and layouts, other storage).
bool colour_bmp24_bytes(const PixelRows& left, const PixelRows& right, const Composition& c, std::uint8_t* pixels,
                        std::size_t stride);

}  // namespace derovar
