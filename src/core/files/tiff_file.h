#pragma once
// TIFF pictures of the plain kind: 8-bit RGB samples, uncompressed, in strips.
// That is what this program writes (and what Qt's TIFF writer writes), and it is
// read and written here at the speed of a BMP file, where Qt's plugin takes
// several times as long through its intermediate pictures and buffers. Every
// other TIFF file is left to Qt's plugin.

#include "core/base/safe_file.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace derovar {

// Whether `data` starts as a TIFF file (either byte order).
[[nodiscard]] bool looks_like_tiff(const std::uint8_t* data, std::size_t size);

// The pixels of a complete TIFF file whose first picture is plain (see above),
// with no orientation but the usual one: the same pixels Qt's plugin gives.
// nullopt for every other file. Throws Error("picture too large (W×H)") for a
// plain picture beyond kMaxPicturePixels.
[[nodiscard]] std::optional<Raster> decode_plain_tiff(const std::uint8_t* data, std::size_t size);

// A little-endian baseline TIFF of `picture` (any pixel order): 8-bit RGB,
// uncompressed, one strip, 96 pixels per inch like the BMP files. Throws
// Error("picture is empty (W×H)") for a picture without pixels.
[[nodiscard]] Bytes encode_tiff(const PixelRows& picture);

}  // namespace derovar
