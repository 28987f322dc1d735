#include "core/files/tiff_file.h"
#include "core/files/picture_file.h"
#include "support/cases.h"
#include "support/pictures.h"
#include "support/qt_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

std::optional<Raster> qt_decode(const Bytes& bytes) { return support::qt_decode(bytes, "tiff"); }

// Qt's TIFF of `picture`, in `format` and with `compression` (0 none, 1 LZW).
Bytes qt_tiff(const Raster& picture, QImage::Format format, int compression) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(compression);
    writer.write(picture.image_view().convertToFormat(format));
    return Bytes(data.begin(), data.end());
}

// The same file in big-endian order: our writer's layout (a header, one
// directory of SHORT, LONG and RATIONAL entries, the values it points to, the
// strip), every field turned round.
Bytes big_endian(const Bytes& le) {
    Bytes be = le;
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(le[at] | le[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const auto swap16 = [&](std::size_t at) { std::swap(be[at], be[at + 1]); };
    const auto swap32 = [&](std::size_t at) {
        std::swap(be[at], be[at + 3]);
        std::swap(be[at + 1], be[at + 2]);
    };
    be[0] = be[1] = 'M';
    swap16(2);
    swap32(4);
    const std::size_t ifd = u32(4);
    swap16(ifd);
    for (std::size_t k = 0; k < u16(ifd); ++k) {
        const std::size_t e = ifd + 2 + 12 * k;
        const std::uint32_t type = u16(e + 2), count = u32(e + 4);
        swap16(e);
        swap16(e + 2);
        swap32(e + 4);
        if (type == 3 && count == 1) {
            swap16(e + 8);
        } else if ((type == 3 && count == 2) || (type == 4 && count == 1)) {
            type == 3 ? (swap16(e + 8), swap16(e + 10)) : swap32(e + 8);
        } else {
            const std::size_t at = u32(e + 8);
            swap32(e + 8);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (type == 3) swap16(at + 2 * i);
                if (type == 4) swap32(at + 4 * i);
                if (type == 5) {
                    swap32(at + 8 * i);
                    swap32(at + 8 * i + 4);
                }
            }
        }
    }
    swap32(ifd + 2 + 12 * u16(ifd));
    return be;
}

struct TiffCase {
    std::string desc;
    Bytes file;
    bool plain;  // read here, not left to Qt's plugin
    Raster picture;
};

std::vector<TiffCase> tiff_cases() {
    std::vector<TiffCase> cases;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{1, 5}, std::pair{301, 2}}) {
        const Raster p = scattered(w, h, static_cast<std::uint32_t>(w * 31 + h));
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        cases.push_back({"ours_" + size, encode_tiff(rows_of(p)), true, p});
        cases.push_back({"ours_big_endian_" + size, big_endian(encode_tiff(rows_of(p))), true, p});
    }
    const Raster p = scattered(64, 48, 12);
    // What the program wrote through Qt before: RGB in strips, uncompressed.
    cases.push_back({"qt_rgb", qt_tiff(p, QImage::Format_RGB888, 0), true, p});
    // Left to Qt: compressed, with alpha, grey.
    cases.push_back({"qt_rgb_lzw", qt_tiff(p, QImage::Format_RGB888, 1), false, p});
    cases.push_back({"qt_argb", qt_tiff(p, QImage::Format_ARGB32, 0), false, p});
    Raster grey(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) grey.set_pixel(x, y, 0x010101u * static_cast<std::uint32_t>(x * 8 + y));
    cases.push_back({"qt_grey", qt_tiff(grey, QImage::Format_Grayscale8, 0), false, grey});
    // Cut short: left to Qt, which decides as it always did.
    Bytes cut = encode_tiff(rows_of(p));
    cut.resize(cut.size() - 100);
    cases.push_back({"ours_cut_short", cut, false, Raster()});
    return cases;
}

class TiffRead : public testing::TestWithParam<TiffCase> {};

// Plain files are read here with Qt's pixels; the rest go to Qt as before.
TEST_P(TiffRead, GivesQtsPixels) {
    const TiffCase& c = GetParam();
    ASSERT_TRUE(looks_like_tiff(c.file.data(), c.file.size()));
    const std::optional<Raster> plain = decode_plain_tiff(c.file.data(), c.file.size());
    EXPECT_EQ(plain.has_value(), c.plain);
    const std::optional<Raster> qt = qt_decode(c.file);
    if (!c.picture.empty()) {
        ASSERT_TRUE(qt.has_value());
        EXPECT_EQ(*qt, c.picture);
        EXPECT_EQ(decode_picture(c.file), c.picture);
    }
    if (plain) {
        ASSERT_TRUE(qt.has_value());
        EXPECT_EQ(*plain, *qt);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TiffRead, testing::ValuesIn(tiff_cases()), support::case_name);

}  // namespace
