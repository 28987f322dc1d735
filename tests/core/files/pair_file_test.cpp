#include "core/files/pair_file.h"
#include "core/base/errors.h"
#include "core/files/picture_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/mpo_file.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace derovar;

namespace {

using support::PrintTo;
using namespace support::mpo;

// Two JPEGs of different sizes, so that a picture taken from the wrong place shows.
struct Jpegs {
    Bytes left = encode_picture(scattered(24, 16, 1), PictureFormat::Jpeg);
    Bytes right = encode_picture(scattered(16, 8, 2), PictureFormat::Jpeg);
};

TEST(Mpo, ItsIndexGivesTheLeftAndRightPicturesInEitherByteOrder) {
    const Jpegs j;
    for (const bool big : {true, false}) {
        const Bytes mpo = make_mpo(j.left, j.right, big);
        const auto ranges = mpo_pair_ranges(mpo.data(), mpo.size());
        EXPECT_EQ(ranges[0], (ByteRange{0, mpo.size() - j.right.size()})) << big;
        EXPECT_EQ(ranges[1], (ByteRange{mpo.size() - j.right.size(), j.right.size()})) << big;
        const StereoPair pair = decode_mpo(mpo.data(), mpo.size());
        EXPECT_EQ(pair.left, decode_picture(j.left)) << big;
        EXPECT_EQ(pair.right, decode_picture(j.right)) << big;
    }
}

TEST(Mpo, IsReadFromAFileByName) {
    const Jpegs j;
    const Bytes mpo = make_mpo(j.left, j.right, false);
    const std::string path = testing::TempDir() + "derovar-pair.mpo";
    write_file_atomically(path, mpo);
    const StereoPair pair = read_mpo(path);
    EXPECT_EQ(pair.left, decode_picture(j.left));
    EXPECT_EQ(pair.right, decode_picture(j.right));
    std::filesystem::remove(path);
    EXPECT_EQ(error_text([&] { (void)read_mpo(path); }), "Cannot open file " + path);
}

// A third picture after the pair, and JPEG markers inside the pictures, do not
// confuse the index: the pair is where the entries say.
TEST(Mpo, ReadsTheIndexNotTheMarkers) {
    const Jpegs j;
    Bytes mpo = make_mpo(j.left, j.right, true);
    mpo.insert(mpo.end(), j.left.begin(), j.left.end());
    const StereoPair pair = decode_mpo(mpo.data(), mpo.size());
    EXPECT_EQ(pair.right, decode_picture(j.right));
}

struct BadMpo {
    const char* desc;
    // Spoils a good file whose second picture starts at byte `second`.
    std::function<void(Bytes& mpo, std::size_t second)> spoil;
    // After "MPO file is not valid: "; {size} stands for the file's size,
    // {second} for where the second picture starts, {right} for its size.
    std::string error;
};

class MpoErrors : public testing::TestWithParam<BadMpo> {};

TEST_P(MpoErrors, AreRefusedWithWhatIsWrong) {
    const Jpegs j;
    Bytes mpo = make_mpo(j.left, j.right, true);
    const std::size_t second = mpo.size() - j.right.size();
    GetParam().spoil(mpo, second);
    std::string error = GetParam().error;
    for (const auto& [key, value] :
         {std::pair<std::string, std::size_t>{"{size}", mpo.size()}, {"{second}", second}, {"{right}", j.right.size()}})
        if (const auto at = error.find(key); at != std::string::npos)
            error.replace(at, key.size(), std::to_string(value));
    EXPECT_EQ(error_text([&] { (void)decode_mpo(mpo.data(), mpo.size()); }), "MPO file is not valid: " + error);
}

using Spoil = std::function<void(Bytes&, std::size_t)>;

INSTANTIATE_TEST_SUITE_P(
    Table, MpoErrors,
    testing::Values(
        BadMpo{"not_a_jpeg", Spoil([](Bytes& b, std::size_t) { b[1] = 'M'; }), "it does not start as a JPEG picture"},
        BadMpo{"empty", Spoil([](Bytes& b, std::size_t) { b.clear(); }), "it does not start as a JPEG picture"},
        BadMpo{"no_index", Spoil([](Bytes& b, std::size_t) { b[kMpHeader - 2] = 'X'; }),
               "no MP index (no APP2 \"MPF\" segment) before the image data"},
        BadMpo{"cut_in_the_index", Spoil([](Bytes& b, std::size_t) { b.resize(kEntries); }),
               "cut short in the first picture's headers"},
        BadMpo{"no_byte_order", Spoil([](Bytes& b, std::size_t) { b[kMpHeader] = 'X'; }),
               "the MP header names no byte order"},
        BadMpo{"not_tiff", Spoil([](Bytes& b, std::size_t) { b[kMpHeader + 3] = 43; }),
               "the MP header is not a TIFF header"},
        BadMpo{"ifd_outside", Spoil([](Bytes& b, std::size_t) { put(b, kMpHeader + 4, 0xFFFFFFF0, 4, true); }),
               "the MP index lies outside its segment"},
        BadMpo{"ifd_count_too_big", Spoil([](Bytes& b, std::size_t) { put(b, kIfd, 0xFFFF, 2, true); }),
               "the MP index is cut short"},
        BadMpo{"one_picture", Spoil([](Bytes& b, std::size_t) { put(b, kNumberOfImages + 8, 1, 4, true); }),
               "the MP index lists 1 picture, a stereo pair needs 2"},
        BadMpo{"no_number", Spoil([](Bytes& b, std::size_t) { put(b, kNumberOfImages, 0xB0FF, 2, true); }),
               "the MP index gives no number of pictures"},
        BadMpo{"no_entries", Spoil([](Bytes& b, std::size_t) { put(b, kMpEntryTag, 0xB0FF, 2, true); }),
               "the MP index has no picture entries"},
        BadMpo{"entries_wrongly_sized", Spoil([](Bytes& b, std::size_t) { put(b, kMpEntryTag + 4, 48, 4, true); }),
               "the MP index's entries take 48 bytes, not 16 for each of its 2 pictures"},
        BadMpo{"entries_outside", Spoil([](Bytes& b, std::size_t) { put(b, kMpEntryTag + 8, 0xFFFFFF00, 4, true); }),
               "the MP index's entries lie outside its segment"},
        BadMpo{"second_beyond_the_file",
               Spoil([](Bytes& b, std::size_t) { put(b, kSecondOffset, 0xFFFFFFF0, 4, true); }),
               "picture 2 ({right} bytes at " + std::to_string(std::uint64_t{0xFFFFFFF0} + kMpHeader) +
                   ") does not lie inside the file of {size} bytes"},
        BadMpo{"second_too_long", Spoil([](Bytes& b, std::size_t) { put(b, kSecondSize, 0x7FFFFFFF, 4, true); }),
               "picture 2 (2147483647 bytes at {second}) does not lie inside the file of {size} bytes"},
        BadMpo{"second_not_at_a_jpeg", Spoil([](Bytes& b, std::size_t second) { b[second] = 0; }),
               "picture 2 does not start a JPEG picture at byte {second}"},
        BadMpo{"second_over_the_first", Spoil([](Bytes& b, std::size_t) { put(b, kSecondOffset, 0, 4, true); }),
               "picture 2 is placed at 0, over picture 1"},
        BadMpo{"second_broken", Spoil([](Bytes& b, std::size_t second) {
                   b.resize(second + 4);
                   put(b, kSecondSize, 4, 4, true);
               }),
               "picture 2: Bitmap image is not valid"}),
    support::case_name);

TEST(SideBySide, HalvesAreTheLeftAndRightColumnsWithAnOddMiddleLeftOut) {
    for (const int w : {10, 11}) {
        const Raster p = scattered(w, 3, 5);
        const StereoPair pair = split_side_by_side(p);
        ASSERT_EQ(pair.left.width(), 5);
        ASSERT_EQ(pair.right.width(), 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(pair.left.pixel(x, y), p.pixel(x, y));
                ASSERT_EQ(pair.right.pixel(x, y), p.pixel(w - 5 + x, y));
            }
    }
    EXPECT_EQ(error_text([] { (void)split_side_by_side(Raster(1, 4)); }),
              "a side-by-side picture needs at least 2 columns, this one has 1");
}

// The fuzz target's seeds are the files made here. To make them again:
//   DEROVAR_WRITE_MPO_SEEDS=fuzz/seeds/mpo build/asan/tests/derovar_core_tests --gtest_filter='Mpo*'
TEST(Mpo, WritesTheFuzzSeedsOnRequest) {
    const char* folder = std::getenv("DEROVAR_WRITE_MPO_SEEDS");
    if (folder == nullptr) GTEST_SKIP() << "DEROVAR_WRITE_MPO_SEEDS names no folder";
    const Bytes left = encode_picture(scattered(8, 8, 1), PictureFormat::Jpeg);
    const Bytes right = encode_picture(scattered(8, 4, 2), PictureFormat::Jpeg);
    std::filesystem::create_directories(folder);
    for (const bool big : {true, false}) {
        const Bytes mpo = make_mpo(left, right, big);
        ASSERT_NO_THROW((void)decode_mpo(mpo.data(), mpo.size()));
        std::ofstream(std::filesystem::path(folder) / (big ? "pair_big_endian.mpo" : "pair_little_endian.mpo"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(mpo.data()), static_cast<std::streamsize>(mpo.size()));
    }
}

}  // namespace
