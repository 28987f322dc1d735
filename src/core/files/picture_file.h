#pragma once
// Picture files. Reading takes every BMP variant that Qt's reader accepts and,
// for files chosen through the "all" filter, any other picture format Qt reads.
// Writing always produces a 24-bit uncompressed BMP, which holds every pixel value
// of a Raster exactly.

#include "core/base/safe_file.h"
#include "core/raster/raster.h"

#include <string>

namespace derovar {

// Decodes a picture file's bytes; throws Error("Bitmap image is not valid") when
// they are not a picture. An uncompressed BMP whose pixel rows are cut short is
// refused; pixels that a compressed (RLE) BMP leaves undefined (cut-off data,
// skipped runs) take the first palette colour, so a file always loads the same.
[[nodiscard]] Raster decode_picture(const Bytes& bytes);

// Reads and decodes the file `path`; throws Error("Cannot open file <path>") when
// it cannot be read, Error("Bitmap image is not valid") when it is no picture.
[[nodiscard]] Raster read_picture(const std::string& path);

// The bytes of a 24-bit uncompressed bottom-up BMP (BITMAPINFOHEADER) of `picture`.
[[nodiscard]] Bytes encode_bmp24(const Raster& picture);

// Writes `picture` as a 24-bit BMP under exactly `path`, replacing a file of that
// name only once the new one is complete. Throws Error("Cannot create file <path>")
// on failure, leaving any earlier file under that name as it was.
void write_bmp(const std::string& path, const Raster& picture);

}  // namespace derovar
