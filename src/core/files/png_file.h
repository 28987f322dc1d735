#pragma once
// PNG pictures, read and written without Qt's PNG plugin, which compresses on one
// core with zlib's slow lazy matching and takes seconds for a camera's picture.
//
// Writing (png_encode.cpp) makes an 8-bit RGB file. The rows are filtered, each
// with the filter that leaves the smallest sum of residuals (as libpng chooses),
// and compressed in bands of rows on every core; each band is deflated on its own
// and ends in a full flush, so that the pieces joined in order make the one zlib
// stream the format asks for. A band of camera noise is run-length coded (its
// residuals give matches nothing to find, and zlib's run-length strategy codes
// them as well as its lazy matching at a fraction of the time); a band whose
// sample shows repeats, as drawings and screenshots do, gets zlib's matching at
// the level and strategy Qt's writer uses. Pixels come back exactly.
//
// Reading (png_decode.cpp) gives the pixels Qt's reader gives (see decode_png):
// the chunks are checked as libpng checks them under Qt, the image data inflated
// by libdeflate (more than twice as fast as zlib) and unfiltered here. Every
// colour type, bit depth and interlacing the format has is read.

#include "core/base/safe_file.h"
#include "core/base/work_progress.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"

#include <cstddef>
#include <cstdint>

namespace derovar {

// The text every refusal of a PNG's bytes starts with; the reason follows after ": ".
inline constexpr const char* kPngNotValid = "PNG image is not valid";

// Whether `data` starts with the PNG signature.
[[nodiscard]] bool looks_like_png(const std::uint8_t* data, std::size_t size);

// Decodes a PNG file into the pixels Qt's reader gives for it, taken in as every
// picture is (Raster::from_qimage): colour as stored, alpha passed over, grey as
// three equal channels, 16-bit samples rounded to the nearest 8-bit value, no
// gamma applied; a palette index beyond the palette shows the palette's first
// colour (white in a 1-bit picture), and a grey level that tRNS names transparent
// shows black in pictures of 2 to 8 bits a sample. One exception: a 16-bit RGB
// picture with a tRNS chunk, which Qt scrambles, keeps its colours here. Like Qt it
// takes a file whose ancillary chunks are damaged or misplaced (they are passed
// over), that has bytes after its end chunk or lacks that chunk's CRC, or whose
// image data holds more than the picture. Throws Error("PNG image is not valid:
// <reason>") for everything else that is no complete picture: a header or critical
// chunk damaged, missing, misplaced or unknown, image data cut short or corrupt
// (its checksum included); Error("picture too large (W×H)") before any pixel is
// decoded for a picture beyond kMaxPicturePixels. `progress`, where given, counts
// the picture's rows.
[[nodiscard]] Raster decode_png(const std::uint8_t* data, std::size_t size, WorkProgress* progress = nullptr);

// An 8-bit RGB PNG of `picture` (any pixel order), 96 pixels per inch like the
// BMP files, compressed on `threads` cores (0: every core this process may use,
// for pictures large enough to be worth it). Throws Error("picture is empty
// (W×H)") for a picture without pixels. `progress`, where given, counts twice the
// picture's rows: once as they are filtered, once as they are compressed.
[[nodiscard]] Bytes encode_png(const PixelRows& picture, WorkProgress* progress = nullptr, int threads = 0);

}  // namespace derovar
