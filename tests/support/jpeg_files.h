#pragma once
// JPEG files of the kinds cameras and other programs write, made by the tests
// through libjpeg itself (grey, RGB, CMYK and YCCK files, every chroma
// subsampling, progressive and arithmetic coding, restart markers), and the
// frame header (SOF) of a JPEG file as its bytes hold it.

#include "core/base/safe_file.h"
#include "core/raster/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace support::jpeg {

using derovar::Bytes;

enum class Colour { YCbCr, Grey, Rgb, Cmyk, Ycck };

struct Recipe {
    Colour colour = Colour::YCbCr;
    int h = 2, v = 2;  // the first component's sampling factors, the others' at 1 (YCbCr only)
    bool progressive = false;
    bool arithmetic = false;
    int restart_rows = 0;  // a restart marker every that many MCU rows
};

// `picture` as a JPEG file of the recipe. Grey files take the red channel; CMYK
// and YCCK files take red, green and blue as C, M and Y and make K vary with the
// place, so that every conversion step shows.
inline Bytes make_jpeg(const derovar::Raster& picture, const Recipe& r) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);  // a failure here ends the test program with the library's message
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(picture.width());
    c.image_height = static_cast<JDIMENSION>(picture.height());
    const bool four = r.colour == Colour::Cmyk || r.colour == Colour::Ycck;
    c.input_components = r.colour == Colour::Grey ? 1 : four ? 4 : 3;
    c.in_color_space = r.colour == Colour::Grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (r.colour == Colour::Rgb) jpeg_set_colorspace(&c, JCS_RGB);
    if (r.colour == Colour::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_set_quality(&c, 90, TRUE);
    if (r.colour == Colour::YCbCr) {
        c.comp_info[0].h_samp_factor = r.h;
        c.comp_info[0].v_samp_factor = r.v;
    }
    if (r.progressive) jpeg_simple_progression(&c);
    c.arith_code = r.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = r.restart_rows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width() * c.input_components));
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < picture.width(); ++x) {
            const auto p = static_cast<std::uint32_t>(picture.pixel(x, y));
            JSAMPLE* s = row.data() + static_cast<std::size_t>(x * c.input_components);
            for (int k = 0; k < std::min(c.input_components, 3); ++k) s[k] = static_cast<JSAMPLE>(p >> (8 * k));
            if (four) s[3] = static_cast<JSAMPLE>(255 - (x * 7 + y * 5) % 200);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The frame header of a JPEG file (its first SOFn segment): the marker, and each
// component's sampling factors as the byte H << 4 | V.
struct Frame {
    std::uint8_t marker = 0;  // 0xC0 baseline, 0xC2 progressive, ...
    std::vector<std::uint8_t> sampling;
};

// The frame of the JPEG starting at `start` in `file`; nullopt when its segments
// reach the image data or the end without one.
inline std::optional<Frame> frame_of(const Bytes& file, std::size_t start = 0) {
    std::size_t pos = start + 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const std::uint8_t marker = file[pos + 1];
        const std::size_t length = static_cast<std::size_t>(file[pos + 2] << 8 | file[pos + 3]);
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && pos + 2 + length <= file.size() && length >= 8) {
            Frame f{marker, {}};
            const std::size_t components = file[pos + 9];
            for (std::size_t i = 0; i < components && pos + 12 + 3 * i <= file.size(); ++i)
                f.sampling.push_back(file[pos + 11 + 3 * i]);
            return f;
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

}  // namespace support::jpeg
