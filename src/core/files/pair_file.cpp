#include "core/files/pair_file.h"

#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "core/files/picture_file.h"

#include <cstring>

namespace derovar {

namespace {

[[noreturn]] void invalid(const std::string& what) { throw Error("MPO file is not valid: " + what); }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Fields of the MP index in the byte order its TIFF header names.
struct Fields {
    const std::uint8_t* base;  // the TIFF header
    bool big_endian;
    std::uint16_t u16(std::uint64_t at) const {
        const std::uint8_t* p = base + at;
        return big_endian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::uint64_t at) const {
        const std::uint8_t* p = base + at;
        const std::uint32_t a = p[0], b = p[1], c = p[2], d = p[3];
        return big_endian ? a << 24 | b << 16 | c << 8 | d : d << 24 | c << 16 | b << 8 | a;
    }
};

// The MPF APP2 segment among the first picture's segments: its body after
// "MPF\0" as [begin, end) of the file. The segments are walked by their
// lengths from the start of the file up to the image data.
std::pair<std::size_t, std::size_t> find_mp_header(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) invalid("it does not start as a JPEG picture");
    std::size_t pos = 2;
    for (;;) {
        if (pos >= size || data[pos] != 0xFF) invalid("no MP index (no APP2 \"MPF\" segment) before the image data");
        while (pos < size && data[pos] == 0xFF) ++pos;  // a marker may follow fill bytes
        if (pos >= size) invalid("cut short in the first picture's headers");
        const std::uint8_t marker = data[pos++];
        if (marker == 0xD9 || marker == 0xDA) invalid("no MP index (no APP2 \"MPF\" segment) before the image data");
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a length
        if (pos + 2 > size) invalid("cut short in the first picture's headers");
        const std::size_t length = be16(data + pos);
        if (length < 2 || pos + length > size) invalid("cut short in the first picture's headers");
        if (marker == 0xE2 && length >= 2 + 4 && std::memcmp(data + pos + 2, "MPF", 4) == 0)
            return {pos + 2 + 4, pos + length};
        pos += length;
    }
}

}  // namespace

std::array<ByteRange, 2> mpo_pair_ranges(const std::uint8_t* data, std::size_t size) {
    const auto [header, end] = find_mp_header(data, size);
    const std::uint64_t n = end - header;  // bytes of the MP header and index
    if (n < 8) invalid("the MP header is cut short");
    const std::uint8_t* h = data + header;
    const bool big = h[0] == 'M' && h[1] == 'M';
    if (!big && !(h[0] == 'I' && h[1] == 'I')) invalid("the MP header names no byte order");
    const Fields f{h, big};
    if (f.u16(2) != 42) invalid("the MP header is not a TIFF header");
    const std::uint64_t ifd = f.u32(4);
    if (ifd + 2 > n) invalid("the MP index lies outside its segment");
    const std::uint64_t count = f.u16(ifd);
    if (ifd + 2 + 12 * count > n) invalid("the MP index is cut short");

    std::uint64_t pictures = 0, entries_at = 0, entries_size = 0;
    bool has_number = false, has_entries = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t e = ifd + 2 + 12 * i;
        const std::uint16_t tag = f.u16(e), type = f.u16(e + 2);
        const std::uint32_t values = f.u32(e + 4);
        if (tag == 0xB001) {  // NumberOfImages, one LONG
            if (type != 4 || values != 1) invalid("the MP index's number of pictures is not one LONG");
            pictures = f.u32(e + 8);
            has_number = true;
        } else if (tag == 0xB002) {  // MPEntry, 16 bytes a picture, stored at an offset
            if (type != 7) invalid("the MP index's entries are not of type UNDEFINED");
            entries_size = values;
            entries_at = f.u32(e + 8);
            has_entries = true;
        }
    }
    if (!has_number) invalid("the MP index gives no number of pictures");
    if (!has_entries) invalid("the MP index has no picture entries");
    if (pictures < 2)
        invalid("the MP index lists " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") +
                ", a stereo pair needs 2");
    if (entries_size != 16 * pictures)
        invalid("the MP index's entries take " + std::to_string(entries_size) + " bytes, not 16 for each of its " +
                std::to_string(pictures) + " pictures");
    if (entries_at + entries_size > n) invalid("the MP index's entries lie outside its segment");

    std::array<ByteRange, 2> out;
    for (std::uint64_t i = 0; i < 2; ++i) {
        const std::uint64_t e = entries_at + 16 * i;
        const std::string which = "picture " + std::to_string(i + 1);
        const std::uint32_t attributes = f.u32(e), bytes = f.u32(e + 4), offset = f.u32(e + 8);
        if (((attributes >> 24) & 7) != 0) invalid(which + " is not a JPEG picture");
        // The first picture is the file's own start, given as offset 0.
        if (i == 0 && offset != 0) invalid("picture 1 is placed at " + std::to_string(offset) + ", not at 0");
        if (i == 1 && offset == 0) invalid("picture 2 is placed at 0, over picture 1");
        const std::uint64_t start = i == 0 ? 0 : header + std::uint64_t{offset};
        if (bytes < 4) invalid(which + " is given " + std::to_string(bytes) + " bytes, too few for a JPEG picture");
        if (start + bytes > size)
            invalid(which + " (" + std::to_string(bytes) + " bytes at " + std::to_string(start) +
                    ") does not lie inside the file of " + std::to_string(size) + " bytes");
        if (data[start] != 0xFF || data[start + 1] != 0xD8)
            invalid(which + " does not start a JPEG picture at byte " + std::to_string(start));
        out[i] = {static_cast<std::size_t>(start), bytes};
    }
    return out;
}

StereoPair decode_mpo(const std::uint8_t* data, std::size_t size) {
    const std::array<ByteRange, 2> ranges = mpo_pair_ranges(data, size);
    Raster pictures[2];
    for (std::size_t i = 0; i < 2; ++i) {
        try {
            pictures[i] = decode_picture(data + ranges[i].offset, ranges[i].size);
        } catch (const Error& e) {
            invalid("picture " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return {std::move(pictures[0]), std::move(pictures[1])};
}

StereoPair read_mpo(const std::string& path) {
    FileBytes bytes;
    try {
        bytes = map_file(path);
    } catch (const Error& e) {
        throw Error(errors::cannot_open_file(path), e.what());
    }
    return decode_mpo(bytes.data(), bytes.size());
}

std::pair<PixelRows, PixelRows> side_by_side_halves(const PixelRows& picture) {
    if (picture.width < 2 || picture.height < 1)
        throw Error("a side-by-side picture needs at least 2 columns, this one has " + std::to_string(picture.width));
    const int half = picture.width / 2;
    return {picture.columns(0, half), picture.columns(picture.width - half, half)};
}

StereoPair split_side_by_side(const Raster& picture) {
    const auto [l, r] = side_by_side_halves(rows_of(picture));
    StereoPair pair{Raster(l.width, l.height), Raster(r.width, r.height)};
    for (int y = 0; y < l.height; ++y) {
        std::memcpy(pair.left.row(y), l.row(y), 4 * static_cast<std::size_t>(l.width));
        std::memcpy(pair.right.row(y), r.row(y), 4 * static_cast<std::size_t>(r.width));
    }
    return pair;
}

}  // namespace derovar
