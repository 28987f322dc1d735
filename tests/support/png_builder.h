#pragma once
// PNG files made sample by sample for the tests: any colour type, bit depth,
// palette, transparency and interlacing, each row with a filter of its own, the
// data in as many IDAT chunks as asked. Written plainly from the format's
// description (no code shared with the program's writer), so that the files
// test the readers rather than agree with the writer.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace support {

struct PngPlan {
    int width = 1;
    int height = 1;
    int depth = 8;   // bits per sample
    int colour = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    // width * height * channels samples, row by row, each below 2^depth.
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> plte;         // the PLTE chunk's data (3 bytes an entry); none when empty
    std::vector<std::uint8_t> trns;         // the tRNS chunk's data; none when empty
    int idat_chunks = 1;                    // the zlib stream cut into this many IDAT chunks
    std::vector<std::uint8_t> before_idat;  // whole chunks (see chunk()) placed before the image data
};

inline int channels_of(int colour) { return colour == 0 || colour == 3 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4; }

inline void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A whole chunk: length, type, data, CRC.
inline std::vector<std::uint8_t> chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    // (zlib's crc32 of a null pointer is its starting value, not the CRC so far.)
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    put_be32(out, static_cast<std::uint32_t>(crc));
    return out;
}

// The plain Paeth predictor, as the format defines it.
inline int paeth_predictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// The packed bytes of one row of `w` pixels taken from `pixel(x)` (channels samples each).
template <class Pixel>
std::vector<std::uint8_t> packed_row(int w, int depth, int channels, Pixel&& pixel) {
    std::vector<std::uint8_t> row((static_cast<std::size_t>(w) * channels * depth + 7) / 8, 0);
    std::size_t bit = 0;
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) {
            const std::uint32_t v = pixel(x, c);
            if (depth == 16) {
                row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
            } else {
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - depth - bit % 8));
            }
            bit += static_cast<std::size_t>(depth);
        }
    return row;
}

// Appends `row` filtered with filter `type` (prev: the row above in the same pass,
// or empty) to `out`.
inline void put_filtered(std::vector<std::uint8_t>& out, int type, const std::vector<std::uint8_t>& row,
                         const std::vector<std::uint8_t>& prev, std::size_t bpp) {
    out.push_back(static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = prev.empty() ? 0 : prev[i];
        const int c = i >= bpp && !prev.empty() ? prev[i - bpp] : 0;
        const int pred = type == 0   ? 0
                         : type == 1 ? a
                         : type == 2 ? b
                         : type == 3 ? (a + b) / 2
                                     : paeth_predictor(a, b, c);
        out.push_back(static_cast<std::uint8_t>(row[i] - pred));
    }
}

// The filtered scan lines of the picture (of each Adam7 pass in turn when
// interlaced); row r of the stream gets filter r % 5.
inline std::vector<std::uint8_t> scan_lines(const PngPlan& s) {
    const int ch = channels_of(s.colour);
    const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(ch * s.depth / 8));
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = s.interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    std::vector<std::uint8_t> out;
    int line = 0;
    for (const Pass& p : passes) {
        const int pw = (s.width - p.x0 + p.dx - 1) / p.dx;
        const int ph = (s.height - p.y0 + p.dy - 1) / p.dy;
        if (pw <= 0 || ph <= 0) continue;
        std::vector<std::uint8_t> prev;
        for (int py = 0; py < ph; ++py) {
            const int y = p.y0 + py * p.dy;
            const auto row = packed_row(pw, s.depth, ch, [&](int px, int c) {
                const int x = p.x0 + px * p.dx;
                return s.samples[(static_cast<std::size_t>(y) * s.width + x) * ch + c];
            });
            put_filtered(out, line++ % 5, row, prev, bpp);
            prev = row;
        }
    }
    return out;
}

// The zlib stream of the scan lines.
inline std::vector<std::uint8_t> zlib_of(const std::vector<std::uint8_t>& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(n);
    compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(n);
    return z;
}

inline std::vector<std::uint8_t> ihdr_of(const PngPlan& s) {
    std::vector<std::uint8_t> h;
    put_be32(h, static_cast<std::uint32_t>(s.width));
    put_be32(h, static_cast<std::uint32_t>(s.height));
    h.push_back(static_cast<std::uint8_t>(s.depth));
    h.push_back(static_cast<std::uint8_t>(s.colour));
    h.push_back(0);
    h.push_back(0);
    h.push_back(s.interlaced ? 1 : 0);
    return h;
}

// A PNG file of `s` whose zlib stream is `z`.
inline std::vector<std::uint8_t> png_with_stream(const PngPlan& s, const std::vector<std::uint8_t>& z) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto add = [&](const std::vector<std::uint8_t>& c) { out.insert(out.end(), c.begin(), c.end()); };
    add(chunk("IHDR", ihdr_of(s)));
    if (!s.plte.empty()) add(chunk("PLTE", s.plte));
    if (!s.trns.empty()) add(chunk("tRNS", s.trns));
    add(s.before_idat);
    const std::size_t pieces = static_cast<std::size_t>(std::max(1, s.idat_chunks));
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::size_t a = z.size() * k / pieces, b = z.size() * (k + 1) / pieces;
        add(chunk("IDAT", std::vector<std::uint8_t>(z.begin() + static_cast<std::ptrdiff_t>(a),
                                                    z.begin() + static_cast<std::ptrdiff_t>(b))));
    }
    add(chunk("IEND", {}));
    return out;
}

inline std::vector<std::uint8_t> make_png(const PngPlan& s) { return png_with_stream(s, zlib_of(scan_lines(s))); }

// Random samples for `s` (below 2^depth; palette indices below `palette_entries` when given).
inline void fill_random(PngPlan& s, std::uint32_t seed, int palette_entries = 0) {
    std::uint32_t state = seed * 2654435761u + 1;
    const std::size_t n = static_cast<std::size_t>(s.width) * s.height * channels_of(s.colour);
    s.samples.resize(n);
    const std::uint32_t limit = palette_entries > 0 ? static_cast<std::uint32_t>(palette_entries) : 1u << s.depth;
    for (auto& v : s.samples) {
        state = state * 1103515245u + 12345u;
        v = static_cast<std::uint16_t>((state >> 8) % limit);
    }
}

}  // namespace support
