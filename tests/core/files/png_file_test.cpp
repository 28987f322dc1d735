#include "core/files/png_file.h"
#include "core/files/picture_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/pictures.h"
#include "support/png_builder.h"
#include "support/qt_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PngPlan;
using support::PrintTo;

std::optional<Raster> qt_decode(const Bytes& bytes) { return support::qt_decode(bytes, "png"); }

struct OddCase {
    std::string desc;
    PngPlan plan;
    // Where Qt's reader gets the picture wrong (see odd_cases), the file is read as
    // the format means it, and only the model below is the reference.
    bool qt_wrong = false;
};

std::uint32_t grey(std::uint32_t v) { return v | v << 8 | v << 16; }
std::uint32_t round16(std::uint32_t v) { return (v * 255 + 32767) / 65535; }

// The pixels the reader must give for `s`: what Qt's reader gives where it reads
// the file right. Colour as stored, grey as three equal channels, 16-bit samples
// rounded to 8 bits, alpha passed over; a grey level named transparent in a
// picture of up to 8 bits shows black; a palette index beyond the palette shows
// the palette's first colour, white in a 1-bit picture.
Raster model(const PngPlan& s) {
    const int ch = support::channels_of(s.colour);
    Raster out(s.width, s.height);
    const bool has_trns = !s.trns.empty();
    const std::uint32_t trns_grey = has_trns ? (s.trns[0] << 8 | s.trns[1]) : 0;
    const std::size_t entries = s.plte.size() / 3;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const auto at = [&](int c) -> std::uint32_t {
                return s.samples[(static_cast<std::size_t>(y) * s.width + x) * ch + c];
            };
            const auto eight = [&](int c) { return s.depth == 16 ? round16(at(c)) : at(c); };
            std::uint32_t v = 0;
            switch (s.colour) {
            case 0:
                if (s.depth == 16)
                    v = grey(round16(at(0)));
                else if (s.depth > 1 && has_trns && at(0) == trns_grey)
                    v = 0;
                else
                    v = grey(at(0) * 255 / ((1u << s.depth) - 1));
                break;
            case 3: {
                const std::size_t i = at(0) < entries ? at(0) : s.depth == 1 ? entries + 1 : 0;
                v = i < entries ? s.plte[3 * i] | s.plte[3 * i + 1] << 8 | s.plte[3 * i + 2] << 16 : kWhite;
                break;
            }
            case 4: v = grey(eight(0)); break;
            default: v = eight(0) | eight(1) << 8 | eight(2) << 16; break;
            }
            out.set_pixel(x, y, v);
        }
    return out;
}

PngPlan plan(int w, int h, int depth, int colour, bool interlaced = false) {
    PngPlan s;
    s.width = w;
    s.height = h;
    s.depth = depth;
    s.colour = colour;
    s.interlaced = interlaced;
    return s;
}

std::vector<OddCase> odd_cases() {
    std::vector<OddCase> cases;
    std::uint32_t seed = 1;
    const auto add = [&](std::string desc, PngPlan s, int index_limit = 0, bool qt_wrong = false) {
        support::fill_random(s, seed++, index_limit);
        cases.push_back({std::move(desc), std::move(s), qt_wrong});
    };
    for (const bool il : {false, true}) {
        const std::string i = il ? "_interlaced" : "";
        for (const int d : {1, 2, 4, 8, 16}) {
            add("grey" + std::to_string(d) + i, plan(13, 9, d, 0, il));
            PngPlan s = plan(13, 9, d, 0, il);
            s.trns = {static_cast<std::uint8_t>(d == 16 ? 0x12 : 0), static_cast<std::uint8_t>(d == 16 ? 0x34 : 1)};
            add("grey" + std::to_string(d) + "_trns" + i, s);
        }
        for (const int d : {8, 16}) {
            add("ga" + std::to_string(d) + i, plan(11, 7, d, 4, il));
            add("rgb" + std::to_string(d) + i, plan(11, 7, d, 2, il));
            add("rgba" + std::to_string(d) + i, plan(11, 7, d, 6, il));
            PngPlan s = plan(11, 7, d, 2, il);
            s.trns = {0, 1, 0, 2, 0, 3};
            // Qt fills a four-channel picture with these three-channel rows.
            add("rgb" + std::to_string(d) + "_trns" + i, s, 0, d == 16);
        }
        for (const int d : {1, 2, 4, 8}) {
            const int entries = 1 << d;
            PngPlan s = plan(17, 5, d, 3, il);
            for (int e = 0; e < entries; ++e)
                s.plte.insert(s.plte.end(), {static_cast<std::uint8_t>(e * 37), static_cast<std::uint8_t>(255 - e * 11),
                                             static_cast<std::uint8_t>(e * 5 + 3)});
            add("palette" + std::to_string(d) + i, s);
            PngPlan t = s;
            for (int e = 0; e < entries; ++e) t.trns.push_back(static_cast<std::uint8_t>(e * 97));
            add("palette" + std::to_string(d) + "_trns" + i, t);
            // A palette shorter than the indices reach.
            PngPlan u = s;
            u.plte.resize(3 * static_cast<std::size_t>(std::max(1, entries / 2 - 1)));
            add("palette" + std::to_string(d) + "_short" + i, u, entries);
        }
    }
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}, std::pair{5, 3}, std::pair{63, 2}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        add("rgb8_" + size, plan(w, h, 8, 2));
        add("rgb8_" + size + "_interlaced", plan(w, h, 8, 2, true));
        add("grey1_" + size, plan(w, h, 1, 0));
        add("grey8_" + size, plan(w, h, 8, 0));
    }
    PngPlan many = plan(40, 30, 8, 6);
    many.idat_chunks = 7;
    add("rgba8_seven_idat_chunks", many);
    return cases;
}

class OddPng : public testing::TestWithParam<OddCase> {};

TEST_P(OddPng, DecodesToQtsPixels) {
    const OddCase& c = GetParam();
    const Bytes file = support::make_png(c.plan);
    const Raster expected = model(c.plan);
    EXPECT_EQ(decode_picture(file), expected);
    const std::optional<Raster> qt = qt_decode(file);
    ASSERT_TRUE(qt.has_value());
    if (c.qt_wrong)
        EXPECT_NE(*qt, expected) << "Qt reads this file right now";
    else
        EXPECT_EQ(*qt, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OddPng, testing::ValuesIn(odd_cases()), support::case_name);

// ---- Damaged and unusual files ----

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::vector<Chunk> chunks_of(const Bytes& file) {
    std::vector<Chunk> out;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t n = be32(&file[at]);
        out.push_back({std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   file.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                       Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                             file.begin() + static_cast<std::ptrdiff_t>(at + 8 + n))});
        at += 12 + n;
    }
    return out;
}

Bytes file_of(const std::vector<Chunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& c : chunks) {
        const Bytes whole = support::chunk(c.type, c.data);
        out.insert(out.end(), whole.begin(), whole.end());
    }
    return out;
}

// Where a chunk of `type` starts in `file` (its length field).
std::size_t chunk_at(const Bytes& file, const std::string& type) {
    for (std::size_t at = 8; at + 12 <= file.size(); at += 12 + be32(&file[at]))
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8)) == type)
            return at;
    return file.size();
}

PngPlan base_spec() {
    PngPlan s = plan(20, 10, 8, 2);
    support::fill_random(s, 99);
    return s;
}

Bytes with_stream(const std::vector<std::uint8_t>& raw) {
    return support::png_with_stream(base_spec(), support::zlib_of(raw));
}

struct DamagedCase {
    const char* desc;
    Bytes (*make)();
};

const DamagedCase kDamaged[] = {
    {"signature_only",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(8);
         return f;
     }},
    {"cut_in_header",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(20);
         return f;
     }},
    {"cut_after_header",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(33);
         return f;
     }},
    {"cut_in_image_data",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(chunk_at(f, "IDAT") + 40);
         return f;
     }},
    {"cut_before_end_chunk",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(chunk_at(f, "IEND"));
         return f;
     }},
    {"end_chunk_without_crc",
     [] {
         Bytes f = support::make_png(base_spec());
         f.resize(f.size() - 4);
         return f;
     }},
    {"header_crc_wrong",
     [] {
         Bytes f = support::make_png(base_spec());
         f[29] ^= 1;
         return f;
     }},
    {"image_data_crc_wrong",
     [] {
         Bytes f = support::make_png(base_spec());
         f[chunk_at(f, "IDAT") + 30] ^= 0x40;
         return f;
     }},
    {"end_chunk_crc_wrong",
     [] {
         Bytes f = support::make_png(base_spec());
         f.back() ^= 1;
         return f;
     }},
    {"ancillary_crc_wrong",
     [] {
         PngPlan s = base_spec();
         s.before_idat = support::chunk("tEXt", {'a', 0, 'b'});
         s.before_idat.back() ^= 1;
         return support::make_png(s);
     }},
    {"unknown_ancillary_chunk",
     [] {
         PngPlan s = base_spec();
         s.before_idat = support::chunk("abCD", {1, 2, 3});
         return support::make_png(s);
     }},
    {"unknown_critical_chunk",
     [] {
         PngPlan s = base_spec();
         s.before_idat = support::chunk("ABCD", {1, 2, 3});
         return support::make_png(s);
     }},
    {"bytes_after_end",
     [] {
         Bytes f = support::make_png(base_spec());
         f.insert(f.end(), {1, 2, 3, 4, 5});
         return f;
     }},
    {"deflate_data_corrupt",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         for (Chunk& k : c)
             if (k.type == "IDAT") std::fill(k.data.begin() + 2, k.data.begin() + 12, std::uint8_t{0xFF});
         return file_of(c);
     }},
    {"adler_wrong",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         for (Chunk& k : c)
             if (k.type == "IDAT") k.data.back() ^= 0x55;
         return file_of(c);
     }},
    {"rows_missing",
     [] {
         Bytes raw = support::scan_lines(base_spec());
         raw.resize(raw.size() - 61 * 2);
         return with_stream(raw);
     }},
    {"rows_to_spare",
     [] {
         Bytes raw = support::scan_lines(base_spec());
         raw.insert(raw.end(), 61 * 2, std::uint8_t{0});
         return with_stream(raw);
     }},
    {"bytes_after_stream",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         for (Chunk& k : c)
             if (k.type == "IDAT") k.data.insert(k.data.end(), {9, 9, 9, 9});
         return file_of(c);
     }},
    {"filter_type_unknown",
     [] {
         Bytes raw = support::scan_lines(base_spec());
         raw[61 * 3] = 5;
         return with_stream(raw);
     }},
    {"depth_not_allowed",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c[0].data[8] = 3;
         return file_of(c);
     }},
    {"colour_type_not_allowed",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c[0].data[9] = 5;
         return file_of(c);
     }},
    {"width_zero",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         std::fill(c[0].data.begin(), c[0].data.begin() + 4, std::uint8_t{0});
         return file_of(c);
     }},
    {"header_twice",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c.insert(c.begin() + 1, c[0]);
         return file_of(c);
     }},
    {"no_image_data",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         std::erase_if(c, [](const Chunk& k) { return k.type == "IDAT"; });
         return file_of(c);
     }},
    {"image_data_split_by_text",
     [] {
         PngPlan s = base_spec();
         s.idat_chunks = 2;
         std::vector<Chunk> c = chunks_of(support::make_png(s));
         c.insert(c.begin() + 2, Chunk{"tEXt", {'a', 0, 'b'}});
         return file_of(c);
     }},
    {"palette_after_image_data",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c.insert(c.end() - 1, Chunk{"PLTE", {1, 2, 3}});
         return file_of(c);
     }},
    {"grey_transparency_after_image_data",
     [] {
         PngPlan s = plan(9, 4, 8, 0);
         support::fill_random(s, 3);
         std::vector<Chunk> c = chunks_of(support::make_png(s));
         c.insert(c.end() - 1, Chunk{"tRNS", {0, static_cast<std::uint8_t>(s.samples[0])}});
         return file_of(c);
     }},
    {"colour_picture_palette_twice",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c.insert(c.begin() + 1, 2, Chunk{"PLTE", {1, 2, 3}});
         return file_of(c);
     }},
    {"colour_picture_palette_malformed",
     [] {
         std::vector<Chunk> c = chunks_of(support::make_png(base_spec()));
         c.insert(c.begin() + 1, Chunk{"PLTE", {1, 2, 3, 4}});
         return file_of(c);
     }},
    {"grey_picture_palette_twice",
     [] {
         PngPlan s = plan(9, 4, 8, 0);
         support::fill_random(s, 3);
         std::vector<Chunk> c = chunks_of(support::make_png(s));
         c.insert(c.begin() + 1, 2, Chunk{"PLTE", {1, 2, 3}});
         return file_of(c);
     }},
    {"palette_twice",
     [] {
         PngPlan s = plan(9, 4, 2, 3);
         support::fill_random(s, 3);
         s.plte.assign(3 * 4, 0x40);
         std::vector<Chunk> c = chunks_of(support::make_png(s));
         c.insert(c.begin() + 2, c[1]);
         return file_of(c);
     }},
    {"palette_missing",
     [] {
         PngPlan s = plan(9, 4, 8, 3);
         support::fill_random(s, 3, 4);
         return support::make_png(s);
     }},
    {"palette_too_long_for_depth",
     [] {
         PngPlan s = plan(9, 4, 1, 3);
         support::fill_random(s, 3);
         s.plte.assign(3 * 4, 0x80);
         return support::make_png(s);
     }},
    {"palette_in_grey_picture",
     [] {
         PngPlan s = plan(9, 4, 8, 0);
         support::fill_random(s, 3);
         s.plte.assign(3 * 4, 0x80);
         return support::make_png(s);
     }},
    {"grey_transparent_level_beyond_depth",
     [] {
         PngPlan s = plan(9, 4, 4, 0);
         support::fill_random(s, 3);
         s.trns = {0x01, 0x2C};
         return support::make_png(s);
     }},
};

class DamagedPng : public testing::TestWithParam<DamagedCase> {};

// Qt's reader is the reference: a file it reads gives its pixels, one it refuses is
// refused, in one line.
TEST_P(DamagedPng, IsTakenOrRefusedAsQtDoes) {
    const Bytes file = GetParam().make();
    const std::optional<Raster> qt = qt_decode(file);
    const std::string refusal = error_text([&] { (void)decode_picture(file); }, "");
    if (qt) {
        EXPECT_EQ(refusal, "") << "Qt reads this file";
        if (refusal.empty()) {
            EXPECT_EQ(decode_picture(file), *qt);
        }
    } else {
        EXPECT_EQ(refusal.rfind(std::string(kPngNotValid) + ": ", 0), 0u) << refusal;
        EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedPng, testing::ValuesIn(kDamaged), support::case_name);

// ---- The BMP suite's renderings ----

// Every PNG rendering the BMP suite comes with (grey, palettes of 1 to 8 bits,
// alpha, transparency, gamma and sRGB chunks) gives Qt's pixels.
TEST(PngRead, SuiteRenderingsGiveQtsPixels) {
    const std::filesystem::path html = DEROVAR_TESTDATA_DIR "/bmpsuite/html";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(html)) {
        if (entry.path().extension() != ".png") continue;
        ++files;
        const Bytes bytes = read_file(entry.path().string());
        const std::optional<Raster> qt = qt_decode(bytes);
        ASSERT_TRUE(qt.has_value()) << entry.path();
        EXPECT_EQ(decode_picture(bytes), *qt) << entry.path();
    }
    EXPECT_GE(files, 40);
}

// ---- The writer ----

// A photograph's look: smooth shading under fine noise (what the writer runs
// length codes).
Raster photo_like(int w, int h, std::uint32_t seed) {
    Raster p(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto channel = [&](int base, double period) {
                const double wave = 0.5 + 0.5 * std::sin(x / period + y / 70.0);
                return static_cast<std::uint32_t>(
                    std::clamp(base + static_cast<int>(150 * wave) + static_cast<int>(gen() % 9) - 4, 0, 255));
            };
            p.set_pixel(x, y, channel(40, 30) | channel(60, 45) << 8 | channel(20, 19) << 16);
        }
    return p;
}

// A drawing: black strokes on white, red and cyan fringes (what the writer matches).
Raster drawing(int w, int h) {
    Raster p(w, h, kWhite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x % 61 < 2 || y % 47 < 2 || (x + 2 * y) % 89 < 2) p.set_pixel(x, y, kBlack);
            if ((x + 5) % 61 < 2) p.set_pixel(x, y, kRed);
            if ((x + 57) % 61 < 2) p.set_pixel(x, y, kAqua);
        }
    return p;
}

Raster grey_levels(int w, int h) {
    Raster p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set_pixel(x, y, 0x010101u * static_cast<std::uint32_t>((x * 7 + y * 13) % 256));
    return p;
}

struct WriteCase {
    std::string desc;
    Raster picture;
    int threads;
};

std::vector<WriteCase> write_cases() {
    std::vector<WriteCase> cases;
    for (const int threads : {1, 3}) {
        const std::string t = threads == 1 ? "" : "_in_three_bands";
        cases.push_back({"one_pixel" + t, scattered(1, 1, 1), threads});
        cases.push_back({"odd_width" + t, scattered(7, 5, 2), threads});
        cases.push_back({"one_column" + t, scattered(1, 9, 3), threads});
        cases.push_back({"one_row" + t, scattered(333, 1, 4), threads});
        cases.push_back({"scattered" + t, scattered(129, 65, 5), threads});
        cases.push_back({"grey" + t, grey_levels(101, 40), threads});
        cases.push_back({"photo_like" + t, photo_like(300, 200, 6), threads});
        cases.push_back({"drawing" + t, drawing(301, 203), threads});
    }
    // Bands of over a megabyte choose their compression by a sample.
    cases.push_back({"large_photo_like_in_two_bands", photo_like(1200, 700, 7), 2});
    cases.push_back({"large_drawing_in_two_bands", drawing(1200, 700), 2});
    return cases;
}

class PngWrite : public testing::TestWithParam<WriteCase> {};

// Every pixel comes back, through our reader and through Qt's.
TEST_P(PngWrite, EveryPixelComesBack) {
    const WriteCase& c = GetParam();
    const Bytes file = encode_png(rows_of(c.picture), nullptr, c.threads);
    EXPECT_EQ(decode_picture(file), c.picture);
    const std::optional<Raster> qt = qt_decode(file);
    ASSERT_TRUE(qt.has_value());
    EXPECT_EQ(*qt, c.picture);
    // A BMP file's rows (blue, green, red bytes, bottom up) make the same file.
    const Bytes bmp = encode_bmp24(c.picture);
    EXPECT_EQ(encode_png(*plain_bmp_rows(bmp.data(), bmp.size()), nullptr, c.threads), file);
}

INSTANTIATE_TEST_SUITE_P(Table, PngWrite, testing::ValuesIn(write_cases()), support::case_name);

// Qt's PNG of the same picture (its default compression), the size to stay near.
std::size_t qt_png_size(const Raster& picture) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(picture.image_view().convertToFormat(QImage::Format_RGB888));
    return static_cast<std::size_t>(data.size());
}

// Files stay within a tenth of Qt's for camera noise and for drawings, each
// compressed the way that suits it, in bands as on a machine of two cores.
TEST(PngWrite, FilesAreNoLargerThanQtsByMoreThanATenth) {
    for (const Raster& p : {photo_like(1200, 800, 8), drawing(1200, 800)}) {
        const std::size_t ours = encode_png(rows_of(p), nullptr, 2).size();
        const std::size_t qt = qt_png_size(p);
        EXPECT_LE(ours, qt + qt / 10) << "ours " << ours << ", Qt's " << qt;
    }
}

// A file written in bands is one zlib stream of pieces joined at full flushes,
// which other readers take as they take any other: Pillow gives the same pixels.
TEST(PngWrite, BandsJoinIntoAStreamPillowReads) {
    const Raster p = photo_like(640, 480, 9);
    const Bytes banded = encode_png(rows_of(p), nullptr, 4);
    EXPECT_NE(banded, encode_png(rows_of(p), nullptr, 1));  // so the file really is made of pieces
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("derovar-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "banded.png").string(), bmp = (dir / "pillow.bmp").string();
    write_file_atomically(png, banded);
    // The system's Python, for which scripts/deps.sh installs Pillow.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "im = Image.open(sys.argv[1]); im.load(); im.convert('RGB').save(sys.argv[2])\" '" +
        png + "' '" + bmp + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(read_picture(bmp), p);
    std::filesystem::remove_all(dir);
}

TEST(PngWrite, EmptyPictureSaysSo) {
    const Raster empty(0, 4);
    EXPECT_EQ(error_text([&] { (void)encode_png(rows_of(empty)); }),
              errors::picture_empty(empty.width(), empty.height()));
}

}  // namespace
