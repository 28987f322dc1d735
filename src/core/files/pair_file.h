#pragma once
// Stereo pairs kept in one file: the multi-picture JPEG files (MPO) of stereo
// cameras and handheld consoles, and side-by-side pictures.
//
// An MPO file is a row of JPEG pictures. The first one carries, in an APP2
// segment named "MPF", the MP index: a TIFF-style header and an IFD whose
// entries give the number of pictures and, for each, a 16-byte MP entry with
// its attributes (among them its MP type), its size and its offset. Offsets
// count from the MP header's TIFF header (the byte after "MPF\0"); the first
// picture's offset is 0 and means the start of the file. A stereo pair is two
// pictures of the type "disparity" (0x020002), or a "baseline MP primary"
// picture (0x030000) and one disparity picture; the one listed first is the
// left. Other pictures (thumbnails, say) are passed over.

#include "core/base/safe_file.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace derovar {

struct StereoPair {
    Raster left;
    Raster right;
};

struct ByteRange {
    std::size_t offset = 0;
    std::size_t size = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

inline constexpr const char* kMpoNotAPair = "MPO file is not a stereo pair";

// Where the pair's two pictures lie in the MPO file `data`, as its MP index says.
// Throws Error("MPO file is not valid: <what is wrong>") for a file without an
// MP index, or whose index is cut short, counts wrongly, lists fewer than two
// pictures, or places the pair's pictures outside the file or not at a JPEG's
// start; Error("MPO file is not a stereo pair") when the pictures' types make no
// pair.
[[nodiscard]] std::array<ByteRange, 2> mpo_pair_ranges(const std::uint8_t* data, std::size_t size);

// The pair of an MPO file, decoded; the errors of mpo_pair_ranges, and "MPO file
// is not valid: picture N: <the JPEG decoder's error>" (N its place in the index).
[[nodiscard]] StereoPair decode_mpo(const std::uint8_t* data, std::size_t size);

// The MPO file `path`, read and decoded: Error("Cannot open file <path>") when it
// cannot be read, else the errors of decode_mpo.
[[nodiscard]] StereoPair read_mpo(const std::string& path);

// Whether `path` names an MPO file by its extension (".mpo" in any case).
[[nodiscard]] bool is_mpo_name(const std::string& path);

// The MPO file of a pair, as stereo cameras write it: two baseline JPEGs at full
// colour resolution (4:4:4) and quality 95, the left first, both of the type
// "disparity" (the left marked as the one to show alone), the MP index in the
// first picture's APP2 segment after its JFIF header and each picture's MP
// attributes (its number among the views, 1 left, 2 right) in its own. Throws
// the errors of encode_jpeg.
[[nodiscard]] Bytes encode_mpo(const PixelRows& left, const PixelRows& right);

// Writes that file under exactly `path`, as write_picture writes: Error("picture
// is empty (W×H)") for a picture without pixels, else Error("Cannot create file
// <path>") on any failure, any earlier file of that name left as it was.
void write_mpo(const std::string& path, const PixelRows& left, const PixelRows& right);

// The two halves of a side-by-side picture: left half | right half, each
// W div 2 columns wide; of an odd width the middle column belongs to neither.
// Throws Error when the picture is narrower than 2 columns.
[[nodiscard]] std::pair<PixelRows, PixelRows> side_by_side_halves(const PixelRows& picture);
[[nodiscard]] StereoPair split_side_by_side(const Raster& picture);

}  // namespace derovar
