#include "core/files/picture_file.h"
#include "core/base/errors.h"
#include "support/cases.h"
#include "support/error_text.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>

using namespace derovar;
using namespace std::string_literals;

namespace {

using support::PrintTo;

const std::string kSuite = DEROVAR_TESTDATA_DIR "/bmpsuite/";

Raster reference(const std::string& png) {
    const QImage img(QString::fromStdString(kSuite + "html/" + png));
    EXPECT_FALSE(img.isNull()) << png;
    return Raster::from_qimage(img);
}

struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("derovar-bmp-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

TEST(BmpWrite, OneByTwoPictureHasTheExactBytes) {
    Raster p(1, 2);
    p.set_pixel(0, 0, 0x112233);  // top row, stored last
    p.set_pixel(0, 1, 0xAABBCC);
    const Bytes b = encode_bmp24(p);
    const Bytes expected = {
        'B',  'M',  62,   0, 0, 0, 0, 0, 0,    0,    54, 0, 0,    0,            // file header
        40,   0,    0,    0, 1, 0, 0, 0, 2,    0,    0,  0, 1,    0,    24, 0,  // size, width, height, planes, bits
        0,    0,    0,    0, 8, 0, 0, 0, 0xC4, 0x0E, 0,  0, 0xC4, 0x0E, 0,  0,  // no compression, image size, 96 dpi
        0,    0,    0,    0, 0, 0, 0, 0,                                        // palette counts
        0xAA, 0xBB, 0xCC, 0,                                                    // bottom row: blue, green, red, padding
        0x11, 0x22, 0x33, 0,                                                    // top row
    };
    EXPECT_EQ(b, expected);
}

class BmpRoundTrip : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BmpRoundTrip, EveryPixelValueSurvivesSaveAndLoad) {
    const auto [w, h] = GetParam();
    Raster p(w, h);
    std::mt19937 gen(static_cast<unsigned>(w * 1000 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set_pixel(x, y, gen());
    p.set_pixel(0, 0, 0xFFFFFF);
    p.set_pixel(w - 1, h - 1, 0x000001);
    TempDir dir;
    const std::string name = dir.file("pair-without-extension");
    write_bmp(name, p);
    EXPECT_EQ(read_picture(name), p);
    EXPECT_EQ(decode_picture(encode_bmp24(p)), p);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTrip,
                         testing::Values(std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 4},
                                         std::pair{5, 1}, std::pair{1, 7}, std::pair{127, 64}));

TEST(BmpWrite, FailedWriteKeepsTheOldFileAndSaysCannotCreate) {
    TempDir dir;
    const std::string name = dir.file("old.bmp");
    const Raster old_picture(3, 3, 0x010203);
    write_bmp(name, old_picture);
    const Raster big(200, 200, 0x445566);

    // A folder that cannot be written into (root ignores the mode bits, so also a
    // name inside a missing folder and a name that is a folder).
    ::chmod(dir.path.c_str(), 0500);
    const bool root = ::geteuid() == 0;
    if (!root) {
        EXPECT_EQ(error_text([&] { write_bmp(name, big); }), "Cannot create file " + name);
    }
    ::chmod(dir.path.c_str(), 0700);
    const std::string missing = dir.file("no/such/folder.bmp");
    EXPECT_EQ(error_text([&] { write_bmp(missing, big); }), "Cannot create file " + missing);
    EXPECT_EQ(error_text([&] { write_bmp(dir.path.string(), big); }), "Cannot create file " + dir.path.string());
    EXPECT_EQ(read_picture(name), old_picture);
}

TEST(BmpRead, UnreadableFileSaysCannotOpen) {
    TempDir dir;
    const std::string name = dir.file("absent.bmp");
    EXPECT_EQ(error_text([&] { (void)read_picture(name); }), "Cannot open file " + name);
}

struct SuiteCase {
    std::string desc;       // the file under the suite folder, which names the case
    std::string reference;  // rendering in html/ with the same pixels
    int off_by_one = 0;     // how many channel values may lie one from the reference's
};

class GoodSuiteFile : public testing::TestWithParam<SuiteCase> {};

TEST_P(GoodSuiteFile, LoadsWithTheReferencePixels) {
    const SuiteCase& c = GetParam();
    const Raster loaded = read_picture(kSuite + c.desc);
    const Raster expected = reference(c.reference);
    ASSERT_EQ(loaded.width(), expected.width());
    ASSERT_EQ(loaded.height(), expected.height());
    // Where a reference is wholly transparent its colour says nothing (the suite
    // leaves it black); everywhere else the colours must agree.
    const QImage alpha(QString::fromStdString(kSuite + "html/" + c.reference));
    int off = 0;
    for (int y = 0; y < loaded.height(); ++y)
        for (int x = 0; x < loaded.width(); ++x)
            for (const int shift : {0, 8, 16}) {
                if (qAlpha(alpha.pixel(x, y)) == 0) continue;
                const int got = (loaded.pixel(x, y) >> shift) & 0xFF, want = (expected.pixel(x, y) >> shift) & 0xFF;
                ASSERT_LE(std::abs(got - want), c.off_by_one == 0 ? 0 : 1) << c.desc << " at " << x << "," << y;
                off += got != want;
            }
    EXPECT_LE(off, c.off_by_one) << c.desc;
}

INSTANTIATE_TEST_SUITE_P(
    Bmpsuite, GoodSuiteFile,
    testing::Values(
        SuiteCase{"g/pal1.bmp", "pal1.png"}, SuiteCase{"g/pal1wb.bmp", "pal1.png"},
        SuiteCase{"g/pal1bg.bmp", "pal1bg.png"}, SuiteCase{"g/pal4.bmp", "pal4.png"},
        SuiteCase{"g/pal4gs.bmp", "pal4gs.png"}, SuiteCase{"g/pal4rle.bmp", "pal4.png"},
        SuiteCase{"g/pal8.bmp", "pal8.png"}, SuiteCase{"g/pal8-0.bmp", "pal8.png"},
        SuiteCase{"g/pal8gs.bmp", "pal8gs.png"}, SuiteCase{"g/pal8os2.bmp", "pal8.png"},
        SuiteCase{"g/pal8rle.bmp", "pal8.png"}, SuiteCase{"g/pal8topdown.bmp", "pal8.png"},
        SuiteCase{"g/pal8v4.bmp", "pal8.png"}, SuiteCase{"g/pal8v5.bmp", "pal8.png"},
        SuiteCase{"g/pal8nonsquare.bmp", "pal8nonsquare-e.png"}, SuiteCase{"g/pal8w124.bmp", "pal8w124.png"},
        SuiteCase{"g/pal8w125.bmp", "pal8w125.png"}, SuiteCase{"g/pal8w126.bmp", "pal8w126.png"},
        SuiteCase{"g/rgb16.bmp", "rgb16.png"}, SuiteCase{"g/rgb16bfdef.bmp", "rgb16.png"},
        SuiteCase{"g/rgb16-565.bmp", "rgb16-565.png"}, SuiteCase{"g/rgb16-565pal.bmp", "rgb16-565.png"},
        SuiteCase{"g/rgb24.bmp", "rgb24.png"}, SuiteCase{"g/rgb24pal.bmp", "rgb24.png"},
        SuiteCase{"g/rgb32.bmp", "rgb24.png"}, SuiteCase{"g/rgb32bf.bmp", "rgb24.png"},
        SuiteCase{"g/rgb32bfdef.bmp", "rgb24.png"},
        // RLE files that stop early or skip pixels: the pixels they leave
        // out take palette entry 0, as in the suite's "-0" renderings.
        SuiteCase{"q/pal8rlecut.bmp", "pal8rlecut-0.png"}, SuiteCase{"q/pal8rletrns.bmp", "pal8rletrns-0.png"},
        SuiteCase{"q/pal4rlecut.bmp", "pal4rlecut-0.png"}, SuiteCase{"q/pal4rletrns.bmp", "pal4rletrns-0.png"},
        // Bit fields of other widths than 8, each channel scaled to 0..255, and alpha
        // masks passed over (the references' transparency is dropped alike): 10-10-10
        // with 2 bits of alpha, 7-18-7, 6-17-5-4, 8-12-8-4, 8-8-8-8 in two orders,
        // alpha bit fields, headers of 52 and 56 bytes, 16-bit fields of 2 to 9 bits,
        // and 11-11-10, whose
        // reference is the 8-bit picture it was made from: two of its 11-bit values,
        // in 64 pixels each, lie nearer the next 8-bit value than the one the
        // reference has.
        SuiteCase{"q/rgba32-1010102.bmp", "rgba32-1010102.png"}, SuiteCase{"q/rgb32-7187.bmp", "rgb32-7187.png"},
        SuiteCase{"q/rgba32-61754.bmp", "rgba32-61754.png"}, SuiteCase{"q/rgba32-81284.bmp", "rgba32-81284.png"},
        SuiteCase{"q/rgba32-1.bmp", "rgba32.png"}, SuiteCase{"q/rgba32-2.bmp", "rgba32.png"},
        SuiteCase{"q/rgba32abf.bmp", "rgba32.png"}, SuiteCase{"q/rgb32h52.bmp", "rgb24.png"},
        SuiteCase{"q/rgba32h56.bmp", "rgba32.png"}, SuiteCase{"q/rgb16-231.bmp", "rgb16-231.png"},
        SuiteCase{"q/rgb16-3103.bmp", "rgb16-3103.png"}, SuiteCase{"q/rgba16-4444.bmp", "rgba16-4444.png"},
        SuiteCase{"q/rgba16-5551.bmp", "rgba16-5551.png"}, SuiteCase{"q/rgba16-1924.bmp", "rgba16-1924.png"},
        SuiteCase{"q/rgb16faketrns.bmp", "rgb16faketrns.png"}, SuiteCase{"q/rgb32-111110.bmp", "rgb24.png", 128}),
    support::case_name);

// A 16-bit file with OS/2's 64-byte header: the 5-5-5 pixels are scaled as with
// the usual header (31 of 5 bits is 255, not 248).
TEST(BmpRead, Os2HeaderOf64BytesScales16BitPixels) {
    Bytes file = read_file(kSuite + "g/rgb16.bmp");
    ASSERT_EQ(file[14], 40);
    file.insert(file.begin() + 54, 24, 0);  // OS/2's further fields, all zero
    const auto add = [&](std::size_t at, std::uint32_t n) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | file[at + static_cast<std::size_t>(i)];
        v += n;
        for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    add(2, 24), add(10, 24), add(14, 24);  // file size, pixel offset, header size
    EXPECT_EQ(decode_picture(file), read_picture(kSuite + "g/rgb16.bmp"));
}

TEST(BmpRead, EverySuiteFileLoadsTheSameTwiceOrIsRefusedCleanly) {
    for (const char* folder : {"g", "q", "b", "x"})
        for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder)) {
            if (entry.path().extension() != ".bmp") continue;
            const std::string name = entry.path().string();
            Raster first;
            const std::string err = error_text([&] { first = read_picture(name); });
            if (err == "no error") {
                EXPECT_FALSE(first.empty()) << name;
                EXPECT_EQ(read_picture(name), first) << name;
            } else if (entry.path().filename() == "reallybig.bmp") {
                EXPECT_EQ(err, "picture too large (3000000\u00D72000000)");
            } else {
                EXPECT_EQ(err, errors::bitmap_not_valid) << name;
            }
        }
}

TEST(BmpRead, CutShortOrGarbageFilesAreNotValidBitmaps) {
    const Bytes whole = read_file(kSuite + "g/rgb24.bmp");
    for (std::size_t keep : {std::size_t{0}, std::size_t{2}, std::size_t{14}, std::size_t{54}, std::size_t{55},
                             whole.size() / 2, whole.size() - 1}) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(error_text([&] { (void)decode_picture(cut); }), errors::bitmap_not_valid) << keep;
    }
    EXPECT_EQ(error_text([&] { (void)read_picture(kSuite + "b/shortfile.bmp"); }), errors::bitmap_not_valid);
    Bytes garbage(5000);
    std::mt19937 gen(7);
    for (auto& b : garbage) b = static_cast<std::uint8_t>(gen());
    EXPECT_EQ(error_text([&] { (void)decode_picture(garbage); }), errors::bitmap_not_valid);
    garbage[0] = 'B';
    garbage[1] = 'M';
    EXPECT_EQ(error_text([&] { (void)decode_picture(garbage); }), errors::bitmap_not_valid);
}

TEST(BmpRead, OtherPictureFormatsLoadToo) {
    const Raster png = read_picture(kSuite + "html/rgb24.png");
    EXPECT_EQ(png, read_picture(kSuite + "g/rgb24.bmp"));
}

}  // namespace

namespace {

TEST(BmpRead, TopDownAnd32BitPlainFilesReadLikeQtReadsThem) {
    Raster p(5, 3);
    std::mt19937 gen(9);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p.set_pixel(x, y, gen());
    const Bytes bottom_up = encode_bmp24(p);
    // The same picture stored top row first, announced by a negative height.
    Bytes top_down = bottom_up;
    const std::size_t stride = 16;
    for (std::size_t y = 0; y < 3; ++y)
        std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>(54 + (2 - y) * stride), stride,
                    top_down.begin() + static_cast<std::ptrdiff_t>(54 + y * stride));
    const std::int32_t minus3 = -3;
    std::memcpy(top_down.data() + 22, &minus3, 4);
    // And as 32 bits per pixel, the fourth byte unused.
    Bytes wide(54 + 5 * 3 * 4, 0);
    std::copy_n(bottom_up.begin(), 54, wide.begin());
    wide[28] = 32;
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 5; ++x) {
            std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>(54 + y * stride + 3 * x), 3,
                        wide.begin() + static_cast<std::ptrdiff_t>(54 + y * 20 + 4 * x));
            wide[54 + y * 20 + 4 * x + 3] = 0x77;
        }
    for (const Bytes* b : std::initializer_list<const Bytes*>{&bottom_up, &top_down, &wide}) {
        const QImage qt = QImage::fromData(b->data(), static_cast<int>(b->size()), "BMP");
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(Raster::from_qimage(qt), p);
        EXPECT_EQ(decode_picture(*b), p);
    }
}

}  // namespace

namespace {

// A top-down RLE file (negative height) that codes only three pixels: the rest
// take palette entry 0, every time, like a bottom-up one.
TEST(BmpRead, TopDownRleLeavesNoPixelUndefined) {
    const std::uint8_t palette[] = {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0};
    const std::uint8_t rle[] = {2, 1, 0, 0, 1, 1, 0, 1};  // run, end of line, run, end of picture
    Bytes file(14 + 40);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(10, 14 + 40 + sizeof palette, 4);
    put(14, 40, 4);
    put(18, 4, 4);
    put(22, static_cast<std::uint32_t>(-3), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4);  // RLE8
    put(46, 2, 4);  // colours used
    file.insert(file.end(), std::begin(palette), std::end(palette));
    file.insert(file.end(), std::begin(rle), std::end(rle));
    put(2, static_cast<std::uint32_t>(file.size()), 4);

    const std::uint32_t p0 = 0x332211, p1 = 0x665544;
    Raster expected(4, 3, p0);
    expected.set_pixel(0, 0, p1);
    expected.set_pixel(1, 0, p1);
    expected.set_pixel(0, 1, p1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(decode_picture(file), expected) << "decode " << i;
}

}  // namespace

namespace {

// A 183-byte RLE file announcing 127 x 2097334 pixels: refused, not decoded into a
// gigabyte picture.
TEST(BmpRead, TinyFileAnnouncingAHugePictureIsRefused) {
    Bytes file(14 + 40 + 8, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(10, 14 + 40 + 8, 4);
    put(14, 40, 4);
    put(18, 127, 4);
    put(22, 2097334, 4);
    put(26, 1, 2);
    put(28, 4, 2);
    put(30, 2, 4);  // RLE4
    put(46, 2, 4);
    const std::uint8_t rle[] = {4, 0x11, 0, 1};
    file.insert(file.end(), std::begin(rle), std::end(rle));
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    EXPECT_EQ(error_text([&] { (void)decode_picture(file); }), "picture too large (127\u00D72097334)");
}

// The headers of plain 24-bit files without their pixels: up to 2^26 pixels a
// picture is only cut short, beyond that too large before anything is read.
TEST(BmpRead, PicturesBeyondTheSizeLimitAreRefusedAsTooLarge) {
    const auto header = [](std::int32_t w, std::int32_t h) {
        Bytes b = encode_bmp24(Raster(1, 1));
        b.resize(54);
        std::memcpy(b.data() + 18, &w, 4);
        std::memcpy(b.data() + 22, &h, 4);
        return b;
    };
    EXPECT_EQ(error_text([&] { (void)decode_picture(header(8192, 8192)); }), errors::bitmap_not_valid);
    EXPECT_EQ(error_text([&] { (void)decode_picture(header(8193, 8192)); }), "picture too large (8193\u00D78192)");
    EXPECT_EQ(error_text([&] { (void)decode_picture(header(100000, -100000)); }),
              "picture too large (100000\u00D7100000)");
}

// Saving before anything was drawn: no file the program could not read back.
TEST(BmpWrite, EmptyPictureIsRefusedAndNoFileWritten) {
    EXPECT_EQ(error_text([] { (void)encode_bmp24(Raster()); }), "picture is empty (0\u00D70)");
    TempDir dir;
    const std::string name = dir.file("empty.bmp");
    EXPECT_EQ(error_text([&] { write_bmp(name, Raster()); }), "picture is empty (0\u00D70)");
    EXPECT_FALSE(std::filesystem::exists(name));
    write_bmp(name, Raster(2, 2, 0x123456));
    EXPECT_EQ(error_text([&] { write_bmp(name, Raster(0, 7)); }), "picture is empty (0\u00D70)");
    EXPECT_EQ(read_picture(name), Raster(2, 2, 0x123456));
}

}  // namespace

namespace {

struct FormatCase {
    const char* desc;
    const char* name;
    PictureFormat format;
};

class FormatByExtension : public testing::TestWithParam<FormatCase> {};

// A save under the name writes the format the extension asks for, and the file
// reads back: exactly where the format is lossless, closely where it is not.
TEST_P(FormatByExtension, ChoosesTheFormatAndWritesIt) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(picture_format_for(c.name), c.format);
    // Every format the README promises is installed by the scripts: none may be missing.
    ASSERT_TRUE(can_write(c.format)) << "no writer for " << picture_format_info(c.format).title;
    TempDir dir;
    const std::string path = dir.file(std::filesystem::path(c.name).filename().string());
    Raster p(40, 20, 0x3264C8);
    p.fill_rect({0, 0, 20, 10}, 0x10E0F0);
    write_picture(path, p);
    const Bytes bytes = read_file(path);
    ASSERT_GE(bytes.size(), 4u);
    const std::string magic(bytes.begin(), bytes.begin() + 4);
    switch (c.format) {
    case PictureFormat::Bmp: EXPECT_EQ(bytes, encode_bmp24(p)); break;
    case PictureFormat::Png: EXPECT_EQ(magic, "\x89PNG"); break;
    case PictureFormat::Jpeg: EXPECT_EQ(magic.substr(0, 3), "\xFF\xD8\xFF"); break;
    case PictureFormat::Tiff: EXPECT_TRUE(magic == "II*\0"s || magic == "MM\0*"s) << magic; break;
    case PictureFormat::Webp: EXPECT_EQ(magic, "RIFF"); break;
    }
    const Raster back = read_picture(path);
    ASSERT_EQ(back.width(), 40);
    ASSERT_EQ(back.height(), 20);
    if (picture_format_info(c.format).lossless) {
        EXPECT_EQ(back, p);
    } else {
        // Away from the edge between the two colours, quality 95 keeps each channel within a few steps.
        for (const auto& [x, y, v] : {std::tuple{4, 4, 0x10E0F0}, std::tuple{34, 16, 0x3264C8}})
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR((back.pixel(x, y) >> s) & 0xFF, (v >> s) & 0xFF, 4) << x << "," << y << " shift " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatByExtension,
                         testing::Values(FormatCase{"bmp", "a.bmp", PictureFormat::Bmp},
                                         FormatCase{"no_extension", "anaglyph", PictureFormat::Bmp},
                                         FormatCase{"unknown_extension", "a.txt", PictureFormat::Bmp},
                                         FormatCase{"dot_in_a_folder_only", "x.png/out", PictureFormat::Bmp},
                                         FormatCase{"hidden_file_without_extension", ".png", PictureFormat::Bmp},
                                         FormatCase{"png", "a.png", PictureFormat::Png},
                                         FormatCase{"png_upper_case", "A.PNG", PictureFormat::Png},
                                         FormatCase{"jpg", "a.b.jpg", PictureFormat::Jpeg},
                                         FormatCase{"jpeg", "a.Jpeg", PictureFormat::Jpeg},
                                         FormatCase{"tif", "a.tif", PictureFormat::Tiff},
                                         FormatCase{"tiff", "a.tiff", PictureFormat::Tiff},
                                         FormatCase{"webp", "a.webp", PictureFormat::Webp}),
                         support::case_name);

TEST(FormatByExtension, AFailedSaveSaysCannotCreateAndKeepsTheOldFile) {
    TempDir dir;
    const std::string name = dir.file("old.png");
    write_picture(name, Raster(3, 3, 0x010203));
    const Bytes before = read_file(name);
    const std::string missing = dir.file("no/such.png");
    EXPECT_EQ(error_text([&] { write_picture(missing, Raster(2, 2)); }), "Cannot create file " + missing);
    // JPEG cannot hold more than 65535 columns.
    EXPECT_EQ(error_text([&] { write_picture(name + ".jpg", Raster(70000, 1)); }),
              "Cannot create file " + name + ".jpg");
    EXPECT_EQ(error_text([&] { write_picture(name, Raster()); }), errors::picture_empty(0, 0));
    EXPECT_EQ(read_file(name), before);
}

}  // namespace
