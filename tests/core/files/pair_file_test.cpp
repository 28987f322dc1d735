/*
 * Builds MPO files in memory from small generated JPEGs and checks which two pictures the reader
 * takes from them as left and right. Good files come from make_mpo; the error table spoils chosen
 * bytes of one, and the table of types varies what the index says about each picture. The writer
 * is checked by reading its output back and by looking at the JPEG frames inside. Splitting a
 * side-by-side picture is tested on its own, and the last test writes files to disk when an
 * environment variable asks for it.
 */
#include "core/files/pair_file.h"
#include "core/base/errors.h"
#include "core/files/jpeg_file.h"
#include "core/files/picture_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/jpeg_files.h"
#include "support/mpo_file.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

using namespace derovar;

namespace {

using support::PrintTo;
using namespace support::mpo;

// Two JPEGs of different sizes, so that a picture taken from the wrong place shows.
struct Jpegs {
    // JPEG loses detail, so the tests compare a decoded pair with decode_picture of these bytes
    // and not with the raster they were made from.
    Bytes left = encode_picture(scattered(24, 16, 1), PictureFormat::Jpeg);
    Bytes right = encode_picture(scattered(16, 8, 2), PictureFormat::Jpeg);
};

TEST(Mpo, ItsIndexGivesTheLeftAndRightPicturesInEitherByteOrder) {
    const Jpegs j;
    // The flag sets the byte order of the numbers in the index, so the same pair has to come out
    // of both layouts.
    for (const bool big : {true, false}) {
        const Bytes mpo = make_mpo(j.left, j.right, big);
        const auto ranges = mpo_pair_ranges(mpo.data(), mpo.size());
        // The left range starts at byte 0 and runs up to the second picture, so it includes the
        // headers that hold the index.
        EXPECT_EQ(ranges[0], (ByteRange{0, mpo.size() - j.right.size()})) << big;
        // The right picture closes the file, so its start is the file's size less its own.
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
    // The file has just been removed, so the same path now serves for the message about a file
    // that cannot be opened.
    EXPECT_EQ(error_text([&] { (void)read_mpo(path); }), "Cannot open file " + path);
}

// A third picture after the pair, and JPEG markers inside the pictures, do not
// confuse the index: the pair is where the entries say.
TEST(Mpo, ReadsTheIndexNotTheMarkers) {
    const Jpegs j;
    Bytes mpo = make_mpo(j.left, j.right, true);
    // The extra picture is appended without an entry in the index. A reader that took the last
    // JPEG of the file as the right one would return the left picture here.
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
    // Taken before the file is spoiled, when the right picture is still whole and still the last
    // thing in it.
    const std::size_t second = mpo.size() - j.right.size();
    GetParam().spoil(mpo, second);
    // A copy, because the parameter is constant and the placeholders are replaced in the text.
    std::string error = GetParam().error;
    // The size is read after the spoiling, so {size} is that of the shortened file where a case
    // cuts it. {second} and {right} keep the values of the good file. Just the first occurrence of
    // a placeholder is replaced, so a message may use each one once.
    for (const auto& [key, value] :
         {std::pair<std::string, std::size_t>{"{size}", mpo.size()}, {"{second}", second}, {"{right}", j.right.size()}})
        if (const auto at = error.find(key); at != std::string::npos)
            error.replace(at, key.size(), std::to_string(value));
    EXPECT_EQ(error_text([&] { (void)decode_mpo(mpo.data(), mpo.size()); }), "MPO file is not valid: " + error);
}

using Spoil = std::function<void(Bytes&, std::size_t)>;

// The good file is big-endian, hence the true given to put. An index entry holds its tag at +0,
// its count at +4 and its value or offset at +8, and overwriting the tag makes the entry
// impossible to find. Two pictures need 2 x 16 = 32 bytes of entries, so a count of 48 is refused.
// Picture offsets count from the MP header; the expected position is added up in 64 bits because
// 0xFFFFFFF0 plus kMpHeader could pass 32 bits. An offset of 0 stands for the start of the file.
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
                   // Leaves the first 4 bytes of the second picture, enough to pass as the start
                   // of a JPEG.
                   b.resize(second + 4);
                   // The entry must shrink with the data. With the old size the picture would be
                   // refused for reaching past the file, and the JPEG decoder would not be
                   // reached.
                   put(b, kSecondSize, 4, 4, true);
               }),
               "picture 2: JPEG image is not valid: premature end of JPEG file"}),
    support::case_name);

// Which pictures of a camera file make the pair, by their MP types: two
// disparity pictures, or a primary picture and one disparity picture, wherever
// they stand in the index; anything else is no pair.
struct MpoKinds {
    const char* desc;
    // In the order of the index, one picture for each type.
    std::vector<std::uint32_t> types;
    // Without a value the file must be refused as no stereo pair.
    std::optional<std::pair<int, int>> pair;  // which pictures (from 0) are left and right
};

class MpoPairs : public testing::TestWithParam<MpoKinds> {};

TEST_P(MpoPairs, AreFoundByTheirPicturesTypes) {
    const MpoKinds& c = GetParam();
    std::vector<std::pair<Bytes, std::uint32_t>> pictures;
    // The widths grow by 4 (8, 12, 16), so a picture taken from the wrong place in the index
    // differs in size and cannot match.
    for (std::size_t i = 0; i < c.types.size(); ++i)
        pictures.emplace_back(encode_picture(scattered(8 + 4 * static_cast<int>(i), 8, static_cast<std::uint32_t>(i)),
                                             PictureFormat::Jpeg),
                              c.types[i]);
    const Bytes mpo = make_mpo(pictures, false);
    if (!c.pair) {
        // The file itself is well formed, so the message is this one and not the "not valid" of a
        // damaged file.
        EXPECT_EQ(error_text([&] { (void)decode_mpo(mpo.data(), mpo.size()); }), "MPO file is not a stereo pair");
        return;
    }
    const StereoPair pair = decode_mpo(mpo.data(), mpo.size());
    EXPECT_EQ(pair.left, decode_picture(pictures[static_cast<std::size_t>(c.pair->first)].first));
    EXPECT_EQ(pair.right, decode_picture(pictures[static_cast<std::size_t>(c.pair->second)].first));
    // A broken picture of the pair is named by its place in the index.
    Bytes& right = pictures[static_cast<std::size_t>(c.pair->second)].first;
    // This is a reference into the list, so cutting the picture here changes what the next
    // make_mpo writes. The left one stays whole, which leaves one picture to blame.
    right.resize(right.size() / 2);
    // Building the file afresh gives an index that agrees with the shorter picture, so the fault
    // shows up in decoding and not in the check of the ranges.
    const Bytes broken = make_mpo(pictures, false);
    // Messages count pictures from 1 and the table from 0. With a thumbnail between the two, the
    // right picture is named as picture 3, its place in the index and not in the pair.
    EXPECT_EQ(error_text([&] { (void)decode_mpo(broken.data(), broken.size()); }),
              "MPO file is not valid: picture " + std::to_string(c.pair->second + 1) +
                  ": JPEG image is not valid: premature end of JPEG file");
}

// The table pairs it with a plain kDisparity, so the extra bit must not keep a picture from being
// recognised as a disparity picture.
constexpr std::uint32_t kShownDisparity = kDisparity | 0x20000000;  // marked as the one to show alone

// Two disparity pictures take precedence over a primary one: with all three present the pair is 1
// and 2, and the primary is left out. Three disparity pictures are refused, as nothing says which
// two belong together. A thumbnail is passed over, and neither it nor an undefined picture can be
// half of a pair.
INSTANTIATE_TEST_SUITE_P(
    Table, MpoPairs,
    testing::Values(MpoKinds{"two_disparity_pictures", {kShownDisparity, kDisparity}, std::pair{0, 1}},
                    MpoKinds{"primary_and_disparity", {kPrimary, kDisparity}, std::pair{0, 1}},
                    MpoKinds{"thumbnail_between", {kPrimary, kThumbnail, kDisparity}, std::pair{0, 2}},
                    MpoKinds{"primary_then_two_views", {kPrimary, kDisparity, kDisparity}, std::pair{1, 2}},
                    MpoKinds{"primary_and_undefined", {kPrimary, kUndefined}, std::nullopt},
                    MpoKinds{"disparity_and_undefined", {kDisparity, kUndefined}, std::nullopt},
                    MpoKinds{"primary_and_thumbnail", {kPrimary, kThumbnail}, std::nullopt},
                    MpoKinds{"three_views", {kDisparity, kDisparity, kDisparity}, std::nullopt}),
    support::case_name);

// A pair written as an MPO file reads back as the JPEG decoding of its two
// pictures, each at full colour resolution, in a file our reader takes as a pair.
TEST(MpoWrite, ReadsBackAsThePair) {
    const Raster left = scattered(24, 16, 1), right = scattered(16, 8, 2);
    const Bytes mpo = encode_mpo(rows_of(left), rows_of(right));
    const StereoPair pair = decode_mpo(mpo.data(), mpo.size());
    // Pairs of pointers, so the loop compares the rasters where they are without copying them.
    for (const auto& [written, read] : {std::pair{&left, &pair.left}, std::pair{&right, &pair.right}}) {
        // Encoding the same rows at quality 95 gives the expected pixels, so a change of quality
        // in encode_mpo would fail here.
        const Bytes jpeg = encode_jpeg(rows_of(*written), 95);
        EXPECT_EQ(*read, decode_jpeg(jpeg.data(), jpeg.size()));
    }
    const auto ranges = mpo_pair_ranges(mpo.data(), mpo.size());
    EXPECT_EQ(ranges[0].offset, 0u);
    // The left range ends exactly where the right begins, and the right ends with the file, so no
    // byte lies between or after them.
    EXPECT_EQ(ranges[0].size, ranges[1].offset);
    EXPECT_EQ(ranges[1].offset + ranges[1].size, mpo.size());
    for (const ByteRange& r : ranges) {
        const auto frame = support::jpeg::frame_of(mpo, r.offset);
        ASSERT_TRUE(frame.has_value());
        // 0xC0 marks a baseline JPEG frame, the kind that decoders support most widely.
        EXPECT_EQ(frame->marker, 0xC0);
        // 0x11 is one sample across and one down, so neither colour component is reduced against
        // the brightness.
        EXPECT_EQ(frame->sampling, (std::vector<std::uint8_t>{0x11, 0x11, 0x11}));
    }

    const std::string path = testing::TempDir() + "derovar-written-pair.mpo";
    write_mpo(path, rows_of(left), rows_of(right));
    // The saved file equals the bytes encoded in memory, so encoding the same pair twice must give
    // the same result.
    EXPECT_EQ(read_file(path), mpo);
    // Tries to save over the file just written, with an empty right picture, which is refused.
    EXPECT_EQ(error_text([&] { write_mpo(path, rows_of(left), rows_of(Raster())); }), errors::picture_empty(0, 0));
    // The folder in this path is not created, so the file cannot be opened for writing.
    const std::string nowhere = testing::TempDir() + "derovar-no-such-folder/pair.mpo";
    EXPECT_EQ(error_text([&] { write_mpo(nowhere, rows_of(left), rows_of(right)); }), "Cannot create file " + nowhere);
    // The refused save with the empty picture was aimed at this path, so its target must not be
    // touched before the pictures are accepted.
    EXPECT_EQ(read_file(path), mpo) << "a failed save leaves the earlier file";
    std::filesystem::remove(path);
}

TEST(SideBySide, HalvesAreTheLeftAndRightColumnsWithAnOddMiddleLeftOut) {
    // Both widths give halves of 5 columns. With 10 the right half starts at column 5; with 11 it
    // starts at column 6 and column 5 belongs to neither.
    for (const int w : {10, 11}) {
        const Raster p = scattered(w, 3, 5);
        const StereoPair pair = split_side_by_side(p);
        ASSERT_EQ(pair.left.width(), 5);
        ASSERT_EQ(pair.right.width(), 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(pair.left.pixel(x, y), p.pixel(x, y));
                // Counting from the right edge, w - 5 + x covers both widths with one expression.
                ASSERT_EQ(pair.right.pixel(x, y), p.pixel(w - 5 + x, y));
            }
    }
    // One column cannot give each half at least one, so the split is refused instead of returning
    // empty pictures.
    EXPECT_EQ(error_text([] { (void)split_side_by_side(Raster(1, 4)); }),
              "a side-by-side picture needs at least 2 columns, this one has 1");
}

// The fuzz target's seeds are the files made here. To make them again:
//   DEROVAR_WRITE_MPO_SEEDS=fuzz/seeds/mpo build/asan/tests/derovar_core_tests --gtest_filter='Mpo*'
TEST(Mpo, WritesTheFuzzSeedsOnRequest) {
    const char* folder = std::getenv("DEROVAR_WRITE_MPO_SEEDS");
    // An ordinary run stops here as skipped and writes nothing.
    if (folder == nullptr) GTEST_SKIP() << "DEROVAR_WRITE_MPO_SEEDS names no folder";
    const Bytes left = encode_picture(scattered(8, 8, 1), PictureFormat::Jpeg);
    const Bytes right = encode_picture(scattered(8, 4, 2), PictureFormat::Jpeg);
    std::filesystem::create_directories(folder);
    for (const bool big : {true, false}) {
        const Bytes mpo = make_mpo(left, right, big);
        // Checked before the file is written, so a pair that does not decode never becomes a seed.
        ASSERT_NO_THROW((void)decode_mpo(mpo.data(), mpo.size()));
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The
        // stream is a temporary, so the file is closed at the end of this statement.
        std::ofstream(std::filesystem::path(folder) / (big ? "pair_big_endian.mpo" : "pair_little_endian.mpo"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(mpo.data()), static_cast<std::streamsize>(mpo.size()));
    }
}

}  // namespace
