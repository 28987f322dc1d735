#pragma once
// MPO files made by the tests: the first JPEG with an APP2 "MPF" segment right
// after its start of image, holding the MP index of its pictures, and the other
// JPEGs after it. The constants say where the index's fields sit in the file, so
// that tests can spoil them one at a time.

#include "core/base/safe_file.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace support::mpo {

using derovar::Bytes;

constexpr std::size_t kMpHeader = 10;                   // FF D8, FF E2, length, "MPF\0"
constexpr std::size_t kIfd = kMpHeader + 8;             // the IFD's entry count
constexpr std::size_t kNumberOfImages = kIfd + 2 + 12;  // the second IFD entry
constexpr std::size_t kMpEntryTag = kIfd + 2 + 24;      // the third
constexpr std::size_t kEntries = kMpHeader + 50;        // the 16-byte MP entries
constexpr std::size_t kSecondSize = kEntries + 16 + 4;
constexpr std::size_t kSecondOffset = kEntries + 16 + 8;

// MP entry attributes: flags, format (0: JPEG) and type.
constexpr std::uint32_t kPrimary = 0x20030000;    // representative baseline MP primary picture
constexpr std::uint32_t kDisparity = 0x00020002;  // disparity picture (a stereo view)
constexpr std::uint32_t kThumbnail = 0x00010001;  // large thumbnail (VGA)
constexpr std::uint32_t kUndefined = 0x00000000;  // a picture of undefined type

inline void put(Bytes& b, std::size_t at, std::uint32_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (big ? bytes - 1 - i : i)));
}

// An MPO file of the pictures, each a JPEG with its MP entry's attributes.
inline Bytes make_mpo(const std::vector<std::pair<Bytes, std::uint32_t>>& pictures, bool big) {
    const std::size_t n = pictures.size();
    Bytes h(50, 0);  // the MP header: TIFF header, IFD of 3 entries, next IFD 0, then the MP entries
    h[0] = h[1] = big ? 'M' : 'I';
    put(h, 2, 42, 2, big);
    put(h, 4, 8, 4, big);
    put(h, 8, 3, 2, big);
    const auto entry = [&](std::size_t i, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
        put(h, 10 + 12 * i, tag, 2, big);
        put(h, 12 + 12 * i, type, 2, big);
        put(h, 14 + 12 * i, count, 4, big);
        put(h, 18 + 12 * i, value, 4, big);
    };
    entry(0, 0xB000, 7, 4, big ? 0x30313030 : 0x30303130);        // MP format version "0100"
    entry(1, 0xB001, 4, 1, static_cast<std::uint32_t>(n));        // the number of pictures
    entry(2, 0xB002, 7, static_cast<std::uint32_t>(16 * n), 50);  // their entries at 50
    h.resize(50 + 16 * n, 0);
    const std::size_t segment = 2 + 2 + 4 + h.size();     // marker, length, "MPF\0", header
    std::size_t at = pictures[0].first.size() + segment;  // where the next picture starts
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t size = pictures[i].first.size() + (i == 0 ? segment : 0);
        put(h, 50 + 16 * i, pictures[i].second, 4, big);
        put(h, 54 + 16 * i, static_cast<std::uint32_t>(size), 4, big);
        put(h, 58 + 16 * i, static_cast<std::uint32_t>(i == 0 ? 0 : at - kMpHeader), 4, big);
        if (i > 0) at += size;
    }

    const Bytes& first = pictures[0].first;
    Bytes out{first[0], first[1], 0xFF, 0xE2, 0, 0, 'M', 'P', 'F', 0};
    put(out, 4, static_cast<std::uint32_t>(segment - 2), 2, true);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), first.begin() + 2, first.end());
    for (std::size_t i = 1; i < n; ++i) out.insert(out.end(), pictures[i].first.begin(), pictures[i].first.end());
    return out;
}

// The common camera file: a primary picture (the left) and a disparity picture.
inline Bytes make_mpo(const Bytes& first, const Bytes& second, bool big, std::uint32_t first_type = kPrimary,
                      std::uint32_t second_type = kDisparity) {
    return make_mpo({{first, first_type}, {second, second_type}}, big);
}

}  // namespace support::mpo
