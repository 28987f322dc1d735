#include "core/files/pair_file.h"

#include "core/base/errors.h"
#include "core/base/little_endian.h"
#include "core/base/safe_file.h"
#include "core/files/jpeg_file.h"
#include "core/files/picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace derovar {

namespace {

// An MP entry's attributes: flags in the top bits, the data format in bits 24-26
// (0 for JPEG), the MP type in the low 24 bits.
constexpr std::uint32_t kMpTypeMask = 0x00FFFFFF;
constexpr std::uint32_t kMpPrimary = 0x030000;       // Baseline MP Primary Image
constexpr std::uint32_t kMpDisparity = 0x020002;     // Multi-Frame Image, Disparity
constexpr std::uint32_t kRepresentative = 1u << 29;  // the picture to show where only one is shown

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

// The pair's pictures: where they lie, and their numbers in the index (from 1).
struct PairPlace {
    std::array<ByteRange, 2> ranges;
    std::array<std::uint64_t, 2> numbers;
};

PairPlace locate_pair(const std::uint8_t* data, std::size_t size) {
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

    // The pair by the pictures' MP types: two disparity pictures (a stereo
    // camera's left and right), or a primary picture and one disparity picture
    // (a camera that keeps one view as its ordinary photograph). Anything else
    // (a primary with thumbnails or undefined pictures, a panorama, a set of
    // more than two views) is not a pair.
    std::vector<std::uint64_t> disparity, primary;
    for (std::uint64_t i = 0; i < pictures; ++i) {
        const std::uint32_t type = f.u32(entries_at + 16 * i) & kMpTypeMask;
        if (type == kMpDisparity) disparity.push_back(i);
        if (type == kMpPrimary) primary.push_back(i);
    }
    std::array<std::uint64_t, 2> chosen{};
    if (disparity.size() == 2)
        chosen = {disparity[0], disparity[1]};
    else if (disparity.size() == 1 && !primary.empty())
        chosen = {std::min(primary[0], disparity[0]), std::max(primary[0], disparity[0])};
    else
        throw Error(kMpoNotAPair);

    PairPlace out;
    for (std::size_t k = 0; k < 2; ++k) {
        const std::uint64_t i = chosen[k];
        const std::uint64_t e = entries_at + 16 * i;
        const std::string which = "picture " + std::to_string(i + 1);
        const std::uint32_t attributes = f.u32(e), bytes = f.u32(e + 4), offset = f.u32(e + 8);
        if (((attributes >> 24) & 7) != 0) invalid(which + " is not a JPEG picture");
        // The first picture is the file's own start, given as offset 0.
        if (i == 0 && offset != 0) invalid("picture 1 is placed at " + std::to_string(offset) + ", not at 0");
        if (i != 0 && offset == 0) invalid(which + " is placed at 0, over picture 1");
        const std::uint64_t start = i == 0 ? 0 : header + std::uint64_t{offset};
        if (bytes < 4) invalid(which + " is given " + std::to_string(bytes) + " bytes, too few for a JPEG picture");
        if (start + bytes > size)
            invalid(which + " (" + std::to_string(bytes) + " bytes at " + std::to_string(start) +
                    ") does not lie inside the file of " + std::to_string(size) + " bytes");
        if (data[start] != 0xFF || data[start + 1] != 0xD8)
            invalid(which + " does not start a JPEG picture at byte " + std::to_string(start));
        out.ranges[k] = {static_cast<std::size_t>(start), bytes};
        out.numbers[k] = i + 1;
    }
    return out;
}

}  // namespace

std::array<ByteRange, 2> mpo_pair_ranges(const std::uint8_t* data, std::size_t size) {
    return locate_pair(data, size).ranges;
}

StereoPair decode_mpo(const std::uint8_t* data, std::size_t size) {
    const PairPlace place = locate_pair(data, size);
    Raster pictures[2];
    for (std::size_t i = 0; i < 2; ++i) {
        try {
            pictures[i] = decode_jpeg(data + place.ranges[i].offset, place.ranges[i].size);
        } catch (const Error& e) {
            invalid("picture " + std::to_string(place.numbers[i]) + ": " + e.what());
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

namespace {

// The MP format version, "0100", as the four bytes of a tag's value.
constexpr std::uint8_t kMpfVersion[4] = {'0', '1', '0', '0'};

// Writes a little-endian TIFF header ("II", 42, the first IFD at 8) at `t`.
void put_tiff_header(std::uint8_t* t) {
    t[0] = t[1] = 'I';
    le::put16(t + 2, 42);
    le::put32(t + 4, 8);
}

// Writes the 12-byte IFD entry `tag` of `type` and `count` at `e`; the value
// (or its offset) is `value`, or the four bytes `bytes` where given.
void put_tag(std::uint8_t* e, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value,
             const std::uint8_t* bytes = nullptr) {
    le::put16(e, tag);
    le::put16(e + 2, type);
    le::put32(e + 4, count);
    if (bytes != nullptr)
        std::memcpy(e + 8, bytes, 4);
    else
        le::put32(e + 8, value);
}

// The MP attribute IFD of one picture at `ifd` of a TIFF header: the version and
// the picture's number among the views, counted from the left.
constexpr std::size_t kAttributeIfdSize = 2 + 2 * 12 + 4;
void put_attribute_ifd(std::uint8_t* t, std::size_t ifd, std::uint32_t number) {
    le::put16(t + ifd, 2);
    put_tag(t + ifd + 2, 0xB000, 7, 4, 0, kMpfVersion);  // MPFVersion
    put_tag(t + ifd + 14, 0xB101, 4, 1, number);         // MPIndividualNum
    le::put32(t + ifd + 26, 0);                          // no further IFD
}

// An APP2 "MPF" segment whose TIFF header and IFDs take `body` bytes.
Bytes mpf_segment(std::size_t body) {
    Bytes s(2 + 2 + 4 + body, 0);
    s[0] = 0xFF;
    s[1] = 0xE2;
    const std::size_t length = s.size() - 2;
    s[2] = static_cast<std::uint8_t>(length >> 8);
    s[3] = static_cast<std::uint8_t>(length);
    std::memcpy(s.data() + 4, "MPF", 4);
    return s;
}
constexpr std::size_t kMpfHead = 2 + 2 + 4;  // marker, length, "MPF\0": the TIFF header follows

// Where the MPF segment goes in a JPEG: after its start of image and its APP0
// (JFIF) and APP1 (Exif) segments, which readers expect first.
std::size_t after_leading_segments(const Bytes& jpeg) {
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && (jpeg[pos + 1] == 0xE0 || jpeg[pos + 1] == 0xE1))
        pos += 2 + be16(jpeg.data() + pos + 2);
    return std::min(pos, jpeg.size());
}

}  // namespace

bool is_mpo_name(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mpo";
}

Bytes encode_mpo(const PixelRows& left, const PixelRows& right) {
    const int quality = picture_format_info(PictureFormat::Jpeg).quality;
    const Bytes first = encode_jpeg(left, quality);
    const Bytes second = encode_jpeg(right, quality);

    // The first picture's segment: the MP index of the two pictures (the version,
    // their number, their entries), then that picture's own attributes.
    constexpr std::size_t kIndexIfd = 8, kEntries = kIndexIfd + 2 + 3 * 12 + 4, kFirstAttributes = kEntries + 2 * 16;
    Bytes index = mpf_segment(kFirstAttributes + kAttributeIfdSize);
    Bytes own = mpf_segment(8 + kAttributeIfdSize);  // the second picture's attributes

    const std::size_t at1 = after_leading_segments(first), at2 = after_leading_segments(second);
    const std::uint64_t size1 = first.size() + index.size(), size2 = second.size() + own.size();
    // Offsets count from the first picture's TIFF header; the first picture is at 0.
    const std::uint64_t offset2 = size1 - (at1 + kMpfHead);
    if (size1 + size2 > std::numeric_limits<std::uint32_t>::max())
        throw Error("an MPO file holds at most 4 GB, these pictures take " + std::to_string(size1 + size2) + " bytes");

    std::uint8_t* t = index.data() + kMpfHead;
    put_tiff_header(t);
    le::put16(t + kIndexIfd, 3);
    put_tag(t + kIndexIfd + 2, 0xB000, 7, 4, 0, kMpfVersion);                          // MPFVersion
    put_tag(t + kIndexIfd + 14, 0xB001, 4, 1, 2);                                      // NumberOfImages
    put_tag(t + kIndexIfd + 26, 0xB002, 7, 32, static_cast<std::uint32_t>(kEntries));  // MPEntry
    le::put32(t + kIndexIfd + 38, static_cast<std::uint32_t>(kFirstAttributes));       // the attribute IFD
    // Both pictures are views of the disparity type, the left one the one to show
    // alone; each entry: attributes, size, offset, two dependent pictures (none).
    le::put32(t + kEntries, kRepresentative | kMpDisparity);
    le::put32(t + kEntries + 4, static_cast<std::uint32_t>(size1));
    le::put32(t + kEntries + 8, 0);
    le::put32(t + kEntries + 16, kMpDisparity);
    le::put32(t + kEntries + 20, static_cast<std::uint32_t>(size2));
    le::put32(t + kEntries + 24, static_cast<std::uint32_t>(offset2));
    put_attribute_ifd(t, kFirstAttributes, 1);

    put_tiff_header(own.data() + kMpfHead);
    put_attribute_ifd(own.data() + kMpfHead, 8, 2);

    Bytes out;
    out.reserve(size1 + size2);
    out.insert(out.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(at1));
    out.insert(out.end(), index.begin(), index.end());
    out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(at1), first.end());
    out.insert(out.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(at2));
    out.insert(out.end(), own.begin(), own.end());
    out.insert(out.end(), second.begin() + static_cast<std::ptrdiff_t>(at2), second.end());
    return out;
}

void write_mpo(const std::string& path, const PixelRows& left, const PixelRows& right) {
    // As write_picture: a pair without pixels says so; any other failure is one to
    // create that file.
    for (const PixelRows* p : {&left, &right})
        if (p->empty()) throw Error(errors::picture_empty(p->width, p->height));
    try {
        write_file_atomically(path, encode_mpo(left, right));
    } catch (const Error&) {
        throw Error(errors::cannot_create_file(path));
    }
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
