#pragma once
// MPO files made by the tests: the first JPEG with an APP2 "MPF" segment right
// after its start of image, holding the MP index of two pictures, and the second
// JPEG after it. The constants say where the index's fields sit in the file, so
// that tests can spoil them one at a time.

#include "core/base/safe_file.h"

#include <cstddef>
#include <cstdint>

namespace support::mpo {

using derovar::Bytes;

constexpr std::size_t kMpHeader = 10;                   // FF D8, FF E2, length, "MPF\0"
constexpr std::size_t kIfd = kMpHeader + 8;             // the IFD's entry count
constexpr std::size_t kNumberOfImages = kIfd + 2 + 12;  // the second IFD entry
constexpr std::size_t kMpEntryTag = kIfd + 2 + 24;      // the third
constexpr std::size_t kEntries = kMpHeader + 50;        // the 16-byte MP entries
constexpr std::size_t kSecondSize = kEntries + 16 + 4;
constexpr std::size_t kSecondOffset = kEntries + 16 + 8;

inline void put(Bytes& b, std::size_t at, std::uint32_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (big ? bytes - 1 - i : i)));
}

inline Bytes make_mpo(const Bytes& first, const Bytes& second, bool big) {
    Bytes h(50, 0);  // the MP header: TIFF header, IFD of 3 entries, next IFD 0, 2 MP entries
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
    entry(0, 0xB000, 7, 4, big ? 0x30313030 : 0x30303130);  // MP format version "0100"
    entry(1, 0xB001, 4, 1, 2);                              // two pictures
    entry(2, 0xB002, 7, 32, 50);                            // their entries at 50
    h.resize(50 + 32, 0);
    const std::size_t segment = 2 + 2 + 4 + h.size();  // marker, length, "MPF\0", header
    const std::size_t first_size = first.size() + segment;
    put(h, 50, 0x20030000, 4, big);  // representative baseline primary picture
    put(h, 54, static_cast<std::uint32_t>(first_size), 4, big);
    put(h, 58, 0, 4, big);
    put(h, 66, 0x00020002, 4, big);  // disparity picture
    put(h, 70, static_cast<std::uint32_t>(second.size()), 4, big);
    put(h, 74, static_cast<std::uint32_t>(first_size - kMpHeader), 4, big);

    Bytes out{first[0], first[1], 0xFF, 0xE2, 0, 0, 'M', 'P', 'F', 0};
    put(out, 4, static_cast<std::uint32_t>(segment - 2), 2, true);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), first.begin() + 2, first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

}  // namespace support::mpo
