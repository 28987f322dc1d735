#pragma once
// Picture files. Reading takes every BMP variant that Qt's reader accepts and,
// for files chosen through the "all" filter, any other picture format Qt reads;
// JPEG files are read and written by jpeg_file, PNG files by png_file, plain TIFF
// files by tiff_file, the rest through Qt. Saving takes its format from the
// name's extension: BMP (24-bit uncompressed, which holds every pixel value of a
// Raster exactly) for ".bmp" and for every name without a known extension, else
// PNG, JPEG (4:4:4), TIFF or WebP.

#include "core/base/safe_file.h"
#include "core/base/work_progress.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace derovar {

// Decodes a picture file's bytes; throws Error("Bitmap image is not valid") when
// they are not a picture, and the errors of decode_jpeg for bytes that start as a
// JPEG file. An uncompressed BMP whose pixel rows are cut short is
// refused; pixels that a compressed (RLE) BMP leaves undefined (cut-off data,
// skipped runs) take the first palette colour, so a file always loads the same.
// `progress`, where given, hears how far the decoding has come (PNG files tell).
[[nodiscard]] Raster decode_picture(const Bytes& bytes, WorkProgress* progress = nullptr);
[[nodiscard]] Raster decode_picture(const std::uint8_t* data, std::size_t size, WorkProgress* progress = nullptr);

// Reads and decodes the file `path`; throws Error("Cannot open file <path>") when
// it cannot be read, Error("Bitmap image is not valid") when it is no picture.
[[nodiscard]] Raster read_picture(const std::string& path, WorkProgress* progress = nullptr);

// The pixel rows of a BMP file that can be read in place, 24 or 32 bits a pixel
// without compression and complete (the pixels decode_picture would give); nullopt
// for every other file. The rows point into `data`.
[[nodiscard]] std::optional<PixelRows> plain_bmp_rows(const std::uint8_t* data, std::size_t size);

// A picture file opened for reading its rows: a plain BMP is mapped and read in
// place, anything else is decoded whole. Movable; the rows stay valid with it.
class PictureInput {
public:
    PictureInput() = default;
    explicit PictureInput(Raster picture);
    [[nodiscard]] const PixelRows& rows() const { return rows_; }

    friend PictureInput open_picture(const std::string& path);

private:
    FileBytes file_;
    Raster decoded_;
    PixelRows rows_;
};

// Opens `path`; throws the errors of read_file ("File not found", ...) and of
// decode_picture, without the file's name.
[[nodiscard]] PictureInput open_picture(const std::string& path);

// The layout of a 24-bit uncompressed bottom-up BMP (BITMAPINFOHEADER): the two
// headers, then rows of 3 bytes a pixel (blue, green, red) padded to 4 bytes,
// the bottom row first.
inline constexpr std::size_t kBmp24Headers = 14 + 40;
constexpr std::size_t bmp24_stride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }
[[nodiscard]] std::size_t bmp24_file_size(int width, int height);
// Writes the kBmp24Headers bytes of the headers of such a file at `out`.
void put_bmp24_headers(std::uint8_t* out, int width, int height);

// The bytes of a 24-bit BMP of `picture`.
[[nodiscard]] Bytes encode_bmp24(const Raster& picture);

// Writes `picture` as a 24-bit BMP under exactly `path`, replacing a file of that
// name only once the new one is complete. Throws Error("Cannot create file <path>")
// on failure, leaving any earlier file under that name as it was.
void write_bmp(const std::string& path, const Raster& picture);

enum class PictureFormat { Bmp, Png, Jpeg, Tiff, Webp };

struct PictureFormatInfo {
    PictureFormat format;
    std::string_view title;                      // "PNG"
    std::string_view qt_name;                    // Qt's name of the writer (JPEG has its own)
    std::array<std::string_view, 3> extensions;  // lower case, with the dot
    int quality;                                 // for the lossy formats; 0 where it means nothing
    bool lossless;                               // every pixel value comes back exactly
};

// JPEG and WebP keep the pictures' look at 95, without the artefacts that the
// libraries' default of 75 leaves along the sharp colour edges of an anaglyph.
inline constexpr std::array<PictureFormatInfo, 5> kPictureFormats{{
    {PictureFormat::Bmp, "BMP", "bmp", {".bmp", ".dib", ""}, 0, true},
    {PictureFormat::Png, "PNG", "png", {".png", "", ""}, 0, true},
    {PictureFormat::Jpeg, "JPEG", "jpeg", {".jpg", ".jpeg", ".jpe"}, 95, false},
    {PictureFormat::Tiff, "TIFF", "tiff", {".tif", ".tiff", ""}, 0, true},
    {PictureFormat::Webp, "WebP", "webp", {".webp", "", ""}, 95, false},
}};

constexpr const PictureFormatInfo& picture_format_info(PictureFormat f) {
    return kPictureFormats[static_cast<std::size_t>(f)];
}

// The format a save under `path` takes: by the extension of its last name, in
// any case (".PNG" too); BMP for ".bmp" and for every other or no extension.
[[nodiscard]] PictureFormat picture_format_for(const std::string& path);

// Whether this installation can write `format` (WebP needs Qt's image format
// plugins).
[[nodiscard]] bool can_write(PictureFormat format);

// The bytes of a `format` file of `picture`. Throws Error naming the format when
// it has no writer here or its writer fails (a JPEG wider than 65535 pixels).
// `progress`, where given, hears how far the encoding has come (PNG files tell).
[[nodiscard]] Bytes encode_picture(const Raster& picture, PictureFormat format, WorkProgress* progress = nullptr);

// Writes `picture` under exactly `path` in the format its name asks for, as
// write_bmp writes (Error("Cannot create file <path>") on failure).
void write_picture(const std::string& path, const Raster& picture, WorkProgress* progress = nullptr);

}  // namespace derovar
