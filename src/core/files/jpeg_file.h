#pragma once
// JPEG pictures, read and written through libjpeg-turbo's libjpeg interface, the
// library Qt's JPEG plugin decodes with. Reading makes the same pixels as that
// plugin (the library's default, accurate decoding; grey as three equal channels;
// CMYK as Adobe's inverted values, each channel times K / 255) but refuses a
// picture whose data is cut short or corrupt, where Qt would fill the rest with
// grey and print the library's warnings. Writing keeps full colour resolution
// (4:4:4: no chroma subsampling, which would halve the colour detail that tells
// an anaglyph's two pictures apart) in a baseline file.

#include "core/base/safe_file.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"

#include <cstddef>
#include <cstdint>

namespace derovar {

// The text every refusal of a JPEG's bytes starts with; the library's reason
// follows after ": ".
inline constexpr const char* kJpegNotValid = "JPEG image is not valid";

// Whether `data` starts as a JPEG file (its start-of-image marker).
[[nodiscard]] bool looks_like_jpeg(const std::uint8_t* data, std::size_t size);

// Decodes a JPEG file. Throws Error("JPEG image is not valid: <reason>") for
// bytes that are no JPEG picture, cut short ("premature end of JPEG file") or
// whose picture data is corrupt; Error("picture too large (W×H)") before any
// pixel is decoded for a picture beyond kMaxPicturePixels. What the library only
// notes about the headers (an unknown JFIF revision or Adobe transform, a bad ICC
// marker, stray bytes between segments) does not spoil the picture and is passed
// over, as is a file that ends without its end-of-image marker after the last row.
[[nodiscard]] Raster decode_jpeg(const std::uint8_t* data, std::size_t size);

// A baseline JPEG of `picture` (any pixel order) at `quality` (1..100), each of
// its three components sampled at full resolution, 96 pixels per inch like the
// BMP files. Throws Error("picture is empty (W×H)") for a picture without pixels
// and Error("JPEG writer failed: <reason>") when the library refuses (a side
// beyond 65500 pixels).
[[nodiscard]] Bytes encode_jpeg(const PixelRows& picture, int quality);

}  // namespace derovar
