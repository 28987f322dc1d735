#pragma once
// Stereo pairs kept in one file: the multi-picture JPEG files (MPO) of stereo
// cameras and handheld consoles, and side-by-side pictures.
//
// An MPO file is a row of JPEG pictures. The first one carries, in an APP2
// segment named "MPF", the MP index: a TIFF-style header and an IFD whose
// entries give the number of pictures and, for each, a 16-byte MP entry with
// its attributes, its size and its offset. Offsets count from the MP header's
// TIFF header (the byte after "MPF\0"); the first picture's offset is 0 and
// means the start of the file. The pair is the first two pictures: the left,
// then the right.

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

// Where the first two pictures of the MPO file `data` lie, as its MP index says.
// Throws Error("MPO file is not valid: <what is wrong>") for a file without an
// MP index, or whose index is cut short, counts wrongly, lists fewer than two
// pictures, or places them outside the file or not at a JPEG's start.
[[nodiscard]] std::array<ByteRange, 2> mpo_pair_ranges(const std::uint8_t* data, std::size_t size);

// The first two pictures of an MPO file, decoded; the errors of mpo_pair_ranges,
// and "MPO file is not valid: picture N: <the decoder's error>".
[[nodiscard]] StereoPair decode_mpo(const std::uint8_t* data, std::size_t size);

// The MPO file `path`, read and decoded: Error("Cannot open file <path>") when it
// cannot be read, else the errors of decode_mpo.
[[nodiscard]] StereoPair read_mpo(const std::string& path);

// The two halves of a side-by-side picture: left half | right half, each
// W div 2 columns wide; of an odd width the middle column belongs to neither.
// Throws Error when the picture is narrower than 2 columns.
[[nodiscard]] std::pair<PixelRows, PixelRows> side_by_side_halves(const PixelRows& picture);
[[nodiscard]] StereoPair split_side_by_side(const Raster& picture);

}  // namespace derovar
