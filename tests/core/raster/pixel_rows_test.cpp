#include "core/raster/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace derovar;

namespace {

// Bytes blue, green, red (and an unused fourth for Bgrx32) become the opaque words
// 0xFFBBGGRR and back, for rows of every length the four-byte steps treat apart
// (one pixel, two, odd and even), and nothing past a row is read into a word or
// written into the bytes.
TEST(PixelRows, BytesAndWordsConvertBothWaysWithinTheRow) {
    for (const int n : {1, 2, 3, 8, 13}) {
        std::vector<std::uint8_t> bgr, bgrx;
        std::vector<std::uint32_t> want;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t b = static_cast<std::uint8_t>(17 * i + 1), g = static_cast<std::uint8_t>(250 - 9 * i),
                               r = static_cast<std::uint8_t>(i * i + 128);
            bgr.insert(bgr.end(), {b, g, r});
            bgrx.insert(bgrx.end(), {b, g, r, 0x5A});
            want.push_back(Raster::kOpaque | r | g << 8 | static_cast<std::uint32_t>(b) << 16);
        }
        std::vector<std::uint32_t> words(static_cast<std::size_t>(n) + 1, 0x12345678);
        words_of_row(bgr.data(), PixelOrder::Bgr24, n, words.data());
        EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + n), want) << n << " pixels of 24 bits";
        EXPECT_EQ(words[static_cast<std::size_t>(n)], 0x12345678u) << "written past the row";
        words_of_row(bgrx.data(), PixelOrder::Bgrx32, n, words.data());
        EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + n), want) << n << " pixels of 32 bits";
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(word_of_bgr(&bgr[3 * static_cast<std::size_t>(i)]), want[i] & kColourMask);

        std::vector<std::uint8_t> back(3 * static_cast<std::size_t>(n) + 2, 0xEE);
        bgr_of_words(want.data(), n, back.data());
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + 3 * n), bgr) << n << " pixels";
        EXPECT_EQ(back[3 * static_cast<std::size_t>(n)], 0xEE) << "written past the row";
    }
}

}  // namespace
