#include "core/files/jpeg_file.h"
#include "core/base/errors.h"
#include "core/files/picture_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/jpeg_files.h"
#include "support/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace derovar;
using namespace support::jpeg;

namespace {

using support::PrintTo;

// What Qt's JPEG reader makes of the bytes, as every JPEG was read before.
Raster qt_decoding(const Bytes& bytes) {
    // The buffer only points to this array, so the array has to outlive the reading below.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Qt reports what the library notes about a file (stray bytes) as warnings of its own.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    // QImageReader does not apply an Exif orientation unless told to, so the file with an
    // orientation segment is expected to come out unturned.
    QImage image;
    // A failed read is reported but does not end the test; the empty picture then fails the
    // caller's comparison as well.
    EXPECT_TRUE(reader.read(&image)) << reader.errorString().toStdString();
    return Raster::from_qimage(image);
}

// An Exif segment saying the camera was turned (orientation 6), after the start of image.
Bytes with_exif_orientation(const Bytes& jpeg) {
    const Bytes exif{0xFF, 0xE1, 0,    34,   'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                     1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
    // A JPEG must open with the two-byte start-of-image marker, so the segment goes in behind it.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Two stray bytes before the first segment after the JFIF header, which the
// library notes as corrupt data and passes over.
Bytes with_stray_bytes(const Bytes& jpeg) {
    // 20 bytes are the start-of-image marker (2) and a JFIF segment without a thumbnail (18). The
    // input must begin with exactly these, or the stray bytes would land inside a segment.
    Bytes out(jpeg.begin(), jpeg.begin() + 20);
    out.push_back(0x12);
    out.push_back(0x34);
    out.insert(out.end(), jpeg.begin() + 20, jpeg.end());
    return out;
}

// The file is built by a function, so the encoding runs in the test itself and not while the table
// is set up.
struct GoodJpeg {
    const char* desc;
    std::function<Bytes()> make;
};

// Neither 23 nor 17 is a multiple of 8, so the last blocks in both directions are only partly
// filled and the edge handling is tested too.
Bytes odd(const Recipe& r) { return make_jpeg(scattered(23, 17, 5), r); }

class GoodJpegs : public testing::TestWithParam<GoodJpeg> {};

// Every JPEG Qt read before is read to exactly the same pixels.
TEST_P(GoodJpegs, DecodeToThePixelsQtGives) {
    const Bytes file = GetParam().make();
    const Raster ours = decode_jpeg(file.data(), file.size());
    // Checked first so that two empty pictures cannot pass as equal.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, qt_decoding(file));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodJpegs,
    testing::Values(GoodJpeg{"baseline_420", [] { return odd({}); }},
                    GoodJpeg{"baseline_444", [] { return odd({.h = 1, .v = 1}); }},
                    GoodJpeg{"baseline_422", [] { return odd({.h = 2, .v = 1}); }},
                    GoodJpeg{"baseline_440", [] { return odd({.h = 1, .v = 2}); }},
                    GoodJpeg{"baseline_411", [] { return odd({.h = 4, .v = 1}); }},
                    GoodJpeg{"one_pixel", [] { return make_jpeg(scattered(1, 1, 6), {}); }},
                    GoodJpeg{"progressive_420", [] { return odd({.progressive = true}); }},
                    GoodJpeg{"progressive_444", [] { return odd({.h = 1, .v = 1, .progressive = true}); }},
                    GoodJpeg{"grey", [] { return odd({.colour = Colour::Grey}); }},
                    GoodJpeg{"grey_progressive", [] { return odd({.colour = Colour::Grey, .progressive = true}); }},
                    GoodJpeg{"rgb", [] { return odd({.colour = Colour::Rgb}); }},
                    GoodJpeg{"cmyk", [] { return odd({.colour = Colour::Cmyk}); }},
                    GoodJpeg{"ycck", [] { return odd({.colour = Colour::Ycck}); }},
                    GoodJpeg{"arithmetic", [] { return odd({.arithmetic = true}); }},
                    GoodJpeg{"arithmetic_progressive", [] { return odd({.progressive = true, .arithmetic = true}); }},
                    GoodJpeg{"restart_markers", [] { return odd({.restart_rows = 1}); }},
                    GoodJpeg{"exif_orientation", [] { return with_exif_orientation(odd({})); }},
                    GoodJpeg{"stray_bytes_between_segments", [] { return with_stray_bytes(odd({})); }},
                    GoodJpeg{"no_end_of_image_marker",
                             [] {
                                 Bytes b = odd({});
                                 // Drops the two-byte end marker. The image data before it is
                                 // whole, so the file still counts as good, unlike the cut files
                                 // further down.
                                 b.erase(b.end() - 2, b.end());
                                 return b;
                             }},
                    GoodJpeg{"written_by_derovar", [] { return encode_jpeg(rows_of(scattered(23, 17, 5)), 95); }}),
    support::case_name);

struct BadJpeg {
    const char* desc;
    std::function<Bytes()> make;
    std::string error;
};

// Encoded once and shared by the cases; those that change bytes work on a copy.
const Bytes& baseline() {
    static const Bytes b = make_jpeg(scattered(64, 48, 7), {});
    return b;
}
const Bytes& progressive() {
    static const Bytes b = make_jpeg(scattered(64, 48, 7), {.progressive = true});
    return b;
}
// n may not be larger than the file.
Bytes first_bytes(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}
// The position of the first byte of the image data (after the SOS segment).
std::size_t scan_start(const Bytes& b) {
    // Starts behind the start-of-image marker and hops from segment to segment. A segment's length
    // is stored high byte first and counts itself but not the two marker bytes, hence the extra 2:
    // length bytes 0 and 16 move on by 18. Without an SOS segment the loop would run past the end.
    std::size_t pos = 2;
    while (!(b[pos] == 0xFF && b[pos + 1] == 0xDA)) pos += 2 + static_cast<std::size_t>(b[pos + 2] << 8 | b[pos + 3]);
    return pos + 2 + static_cast<std::size_t>(b[pos + 2] << 8 | b[pos + 3]);
}

// The file with its frame header announcing side x side pixels.
Bytes with_frame_size(Bytes b, int side) {
    // The height and the width follow the marker, the length and the precision.
    std::size_t sof = 2;
    while (b[sof + 1] != 0xC0 && b[sof + 1] != 0xC2) sof += 2 + static_cast<std::size_t>(b[sof + 2] << 8 | b[sof + 3]);
    b[sof + 5] = b[sof + 7] = static_cast<std::uint8_t>(side >> 8);
    b[sof + 6] = b[sof + 8] = static_cast<std::uint8_t>(side);
    return b;
}

class BadJpegs : public testing::TestWithParam<BadJpeg> {};

TEST_P(BadJpegs, AreRefusedWithTheReason) {
    const Bytes file = GetParam().make();
    EXPECT_EQ(error_text([&] { (void)decode_jpeg(file.data(), file.size()); }), GetParam().error);
    // Pictures are read through the one entry point, whatever their format.
    EXPECT_EQ(error_text([&] { (void)decode_picture(file); }), GetParam().error);
}

// Shared by the cases that simply end too early, whether in the headers, in the only scan or in a
// later progressive scan.
const std::string kEnd = "JPEG image is not valid: premature end of JPEG file";

INSTANTIATE_TEST_SUITE_P(
    Table, BadJpegs,
    testing::Values(
        BadJpeg{"cut_in_the_image_data", [] { return first_bytes(baseline(), baseline().size() * 6 / 10); }, kEnd},
        BadJpeg{"cut_in_the_headers", [] { return first_bytes(baseline(), 100); }, kEnd},
        BadJpeg{"start_of_image_only", [] { return first_bytes(baseline(), 2); }, kEnd},
        BadJpeg{"progressive_cut_in_a_later_scan",
                [] { return first_bytes(progressive(), progressive().size() * 8 / 10); }, kEnd},
        BadJpeg{"progressive_cut_in_the_first_scan",
                [] { return first_bytes(progressive(), scan_start(progressive()) + 20); }, kEnd},
        BadJpeg{"marker_inside_the_image_data",
                [] {
                    Bytes b = baseline();
                    const std::size_t at = (scan_start(b) + b.size()) / 2;
                    b[at] = 0xFF;
                    b[at + 1] = 0xD0;
                    return b;
                },
                "JPEG image is not valid: corrupt JPEG data: premature end of data segment"},
        BadJpeg{"beyond_the_picture_limit", [] { return with_frame_size(baseline(), 16384); },
                errors::picture_too_large(16384, 16384)},
        // Too few bytes for one bit a block: refused before the picture is made.
        BadJpeg{"announcing_more_blocks_than_its_bits", [] { return with_frame_size(baseline(), 8000); }, kEnd},
        BadJpeg{"progressive_announcing_more_blocks_than_its_bits", [] { return with_frame_size(progressive(), 8000); },
                kEnd}),
    support::case_name);

// Saves keep every pixel's own colour (4:4:4, not the 4:2:0 that Qt writes) in a
// baseline file, from a picture's words or from a BMP file's rows alike.
TEST(JpegWrite, KeepsFullColourResolution) {
    // Columns of red and cyan, one pixel wide: halving the colour resolution
    // would turn both into the same grey.
    Raster stripes(32, 16);
    // Red and cyan are complementary, so any mixing of neighbouring columns shows as a large error
    // in all three channels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) stripes.set_pixel(x, y, x % 2 == 0 ? kRed : kAqua);
    const Bytes bmp = encode_bmp24(stripes);
    const Bytes from_words = encode_jpeg(rows_of(stripes), 95);
    // Rows taken from a BMP file must give the same bytes as rows taken from the picture, so
    // neither source may swap channels or rows.
    EXPECT_EQ(encode_jpeg(*plain_bmp_rows(bmp.data(), bmp.size()), 95), from_words);

    const std::string path = testing::TempDir() + "derovar-stripes.jpg";
    write_picture(path, stripes);
    const Bytes file = read_file(path);
    std::filesystem::remove(path);
    EXPECT_EQ(file, from_words) << "quality 95";
    const auto frame = frame_of(file);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->marker, 0xC0) << "baseline";
    // Each byte holds a component's horizontal and vertical sampling factors, so 0x11 three times
    // means that no component is reduced; 4:2:0 would have 0x22 for the first.
    EXPECT_EQ(frame->sampling, (std::vector<std::uint8_t>{0x11, 0x11, 0x11}));

    const Raster back = decode_jpeg(file.data(), file.size());
    // The largest difference in any channel of any pixel; the shifts 0, 8 and 16 pick out the
    // three channels in turn.
    int worst = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs((back.pixel(x, y) >> s & 0xFF) - (stripes.pixel(x, y) >> s & 0xFF)));
    EXPECT_LE(worst, 6) << "4:2:0 would mix the colours of neighbouring columns";
}

TEST(JpegWrite, RefusesWhatNoJpegHolds) {
    // An empty picture is refused with the program's own message, while a side of 65501, one more
    // than the library allows, brings the library's message behind a prefix.
    EXPECT_EQ(error_text([] { (void)encode_jpeg(rows_of(Raster()), 95); }), errors::picture_empty(0, 0));
    EXPECT_EQ(error_text([] { (void)encode_jpeg(rows_of(Raster(65501, 1)), 95); }),
              "JPEG writer failed: maximum supported image dimension is 65500 pixels");
}

}  // namespace
