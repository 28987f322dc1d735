// The PNG writer: filtered rows, deflated in bands on every core and joined into
// one zlib stream (see png_file.h).
#include "core/base/errors.h"
#include "core/base/large_buffer.h"
#include "core/base/parallel.h"
#include "core/files/png_file.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace derovar {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kBytesPerPixel = 3;
// IDAT chunks of at most this much data: any size joins into the same stream, and
// pieces of a megabyte keep every chunk well inside what readers take.
constexpr std::size_t kIdatData = std::size_t{1} << 20;

void put_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Row y of `p` as red, green, blue bytes.
void rgb_row(const PixelRows& p, int y, std::uint8_t* out) { rgb_of_row(p.row(y), p.order, p.width, out); }

// The Paeth predictor of the format: of left a, up b and upper left c, the one
// nearest to a + b - c, ties going to a, then b.
inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int pa = std::abs(int{b} - int{c});
    const int pb = std::abs(int{a} - int{c});
    const int pc = std::abs(int{a} + int{b} - 2 * int{c});
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A residual's distance from zero, read as a signed byte: the measure libpng sums
// to choose a row's filter.
inline unsigned magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// The sums of residual magnitudes of bytes [from, to) of row `cur` (from >= bpp)
// under the five filters, added to `sums`. At most 2^24 bytes, so that the
// 32-bit partial sums the compiler vectorises cannot overflow.
void add_sums(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t from, std::size_t to,
              std::uint64_t (&sums)[5]) {
    constexpr std::size_t bpp = kBytesPerPixel;
    std::uint32_t none = 0, sub = 0, up = 0, average = 0, paeth_sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint8_t x = cur[i], a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
        none += magnitude(x);
        sub += magnitude(static_cast<std::uint8_t>(x - a));
        up += magnitude(static_cast<std::uint8_t>(x - b));
        average += magnitude(static_cast<std::uint8_t>(x - ((a + b) >> 1)));
        paeth_sum += magnitude(static_cast<std::uint8_t>(x - paeth(a, b, c)));
    }
    sums[0] += none;
    sums[1] += sub;
    sums[2] += up;
    sums[3] += average;
    sums[4] += paeth_sum;
}

// Writes the filter type and the filtered bytes of row `cur` (n bytes, `prev` the
// row above, zeros above the first row) to `out`: the filter whose residuals have
// the least sum of magnitudes, the first of equal ones. The loops are written for
// the compiler to vectorise; bytes left of the row count as 0.
void filter_row(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
    constexpr std::size_t bpp = kBytesPerPixel;
    const std::size_t head = std::min(n, bpp);
    std::uint64_t sums[5] = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < head; ++i) {
        const std::uint8_t x = cur[i], b = prev[i];
        sums[0] += magnitude(x);
        sums[1] += magnitude(x);
        sums[2] += magnitude(static_cast<std::uint8_t>(x - b));
        sums[3] += magnitude(static_cast<std::uint8_t>(x - (b >> 1)));
        sums[4] += magnitude(static_cast<std::uint8_t>(x - b));
    }
    constexpr std::size_t kChunk = std::size_t{1} << 24;
    for (std::size_t from = bpp; from < n; from += kChunk) add_sums(cur, prev, from, std::min(n, from + kChunk), sums);
    const int best = static_cast<int>(std::min_element(std::begin(sums), std::end(sums)) - std::begin(sums));
    out[0] = static_cast<std::uint8_t>(best);
    std::uint8_t* o = out + 1;
    switch (best) {
    case 0: std::memcpy(o, cur, n); break;
    case 1:
        for (std::size_t i = 0; i < head; ++i) o[i] = cur[i];
        for (std::size_t i = bpp; i < n; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - cur[i - bpp]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < head; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - (prev[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
        break;
    default:
        for (std::size_t i = 0; i < head; ++i) o[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

[[noreturn]] void writer_failed(const char* why) { throw Error(std::string("PNG writer failed: ") + why); }

// How a band is deflated.
struct Method {
    int level;
    int strategy;
};
// Runs of equal bytes only: as small as lazy matching for camera noise, several
// times as fast.
constexpr Method kRuns{1, Z_RLE};
// What Qt's writer uses (zlib's default level and libpng's strategy for filtered
// rows), for bands with repeats to find.
constexpr Method kMatches{6, Z_FILTERED};

// Deflated bytes in a buffer nobody clears (see RawBytes).
struct Deflated {
    RawBytes bytes;
    std::size_t size = 0;
    [[nodiscard]] const std::uint8_t* data() const { return bytes.data(); }
};

// Raw deflate of `size` bytes at `data`, ending in a full flush (byte-aligned, the
// dictionary emptied, so the next piece can follow it) or, for the last piece,
// the stream's end. `on_step(bytes)` is called as the input is taken.
template <class OnStep>
Deflated deflate_piece(const std::uint8_t* data, std::size_t size, Method m, bool last, OnStep&& on_step) {
    z_stream z{};
    if (deflateInit2(&z, m.level, Z_DEFLATED, -15, 8, m.strategy) != Z_OK) writer_failed("out of memory");
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    // deflateBound holds the worst case of the whole input; room for the flush
    // marker besides. Should the output outgrow it all the same, it moves.
    Deflated out{RawBytes(deflateBound(&z, static_cast<uLong>(size)) + 64)};
    constexpr std::size_t kStep = std::size_t{1} << 18;
    std::size_t taken = 0;
    for (;;) {
        const std::size_t n = std::min(kStep, size - taken);
        const bool final_step = taken + n == size;
        z.next_in = const_cast<Bytef*>(data + taken);
        z.avail_in = static_cast<uInt>(n);
        const int flush = !final_step ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        for (;;) {
            if (out.size == out.bytes.size()) {
                RawBytes larger(out.bytes.size() * 2);
                std::memcpy(larger.data(), out.bytes.data(), out.size);
                out.bytes = std::move(larger);
            }
            const std::size_t room =
                std::min<std::size_t>(out.bytes.size() - out.size, std::numeric_limits<uInt>::max());
            z.next_out = out.bytes.data() + out.size;
            z.avail_out = static_cast<uInt>(room);
            const int r = deflate(&z, flush);
            out.size += room - z.avail_out;
            if (r == Z_STREAM_ERROR) writer_failed("deflate failed");
            // Done with this step once the input is taken and, for a flush or the
            // end, the output no longer fills the room it had.
            if (r == Z_STREAM_END || (z.avail_in == 0 && z.avail_out > 0)) break;
        }
        on_step(n);
        taken += n;
        if (final_step) break;
    }
    return out;
}

struct Piece {
    Deflated deflated;
    std::uint32_t adler = 1;  // of the band's filtered bytes
    std::size_t filtered_size = 0;
};

// Bands of at most this many filtered bytes are deflated both ways and the smaller
// kept; larger ones choose by a sample.
constexpr std::size_t kTryBothUpTo = std::size_t{1} << 20;

// The method for `filtered` (`rows` rows of `stride` bytes): four of each 128 rows
// deflated both ways, and the smaller way taken. Camera noise gives matching
// nothing to find; drawings and screenshots repeat themselves.
Method choose_method(const std::uint8_t* filtered, std::size_t rows, std::size_t stride) {
    std::vector<std::uint8_t> sample;
    for (std::size_t r = 0; r < rows; r += 128) {
        const std::size_t n = std::min<std::size_t>(4, rows - r);
        sample.insert(sample.end(), filtered + r * stride, filtered + (r + n) * stride);
    }
    const auto nothing = [](std::size_t) {};
    const std::size_t runs = deflate_piece(sample.data(), sample.size(), kRuns, true, nothing).size;
    const std::size_t matches = deflate_piece(sample.data(), sample.size(), kMatches, true, nothing).size;
    return matches < runs ? kMatches : kRuns;
}

// Filters and deflates rows [y0, y1) of `p`.
Piece compress_band(const PixelRows& p, int y0, int y1, bool last, WorkProgress* progress) {
    const std::size_t row_bytes = kBytesPerPixel * static_cast<std::size_t>(p.width);
    const std::size_t stride = row_bytes + 1;
    const std::size_t rows = static_cast<std::size_t>(y1 - y0);
    Piece piece;
    piece.filtered_size = rows * stride;
    RawBytes filtered(piece.filtered_size);
    std::vector<std::uint8_t> above(row_bytes, 0), current(row_bytes);
    if (y0 > 0) rgb_row(p, y0 - 1, above.data());
    for (int y = y0; y < y1; ++y) {
        rgb_row(p, y, current.data());
        filter_row(current.data(), above.data(), row_bytes,
                   filtered.data() + static_cast<std::size_t>(y - y0) * stride);
        std::swap(above, current);
        if ((y - y0) % 64 == 63 || y + 1 == y1) report(progress, (y - y0) % 64 + 1);
    }
    piece.adler = static_cast<std::uint32_t>(libdeflate_adler32(1, filtered.data(), piece.filtered_size));

    // Progress in rows, as the deflater takes whole rows' worth of bytes.
    std::size_t taken = 0, rows_reported = 0;
    const auto on_step = [&](std::size_t n) {
        taken += n;
        const std::size_t rows_now = taken / stride;
        report(progress, static_cast<std::int64_t>(rows_now - rows_reported));
        rows_reported = rows_now;
    };
    if (piece.filtered_size <= kTryBothUpTo) {
        const auto nothing = [](std::size_t) {};
        Deflated runs = deflate_piece(filtered.data(), piece.filtered_size, kRuns, last, nothing);
        Deflated matches = deflate_piece(filtered.data(), piece.filtered_size, kMatches, last, nothing);
        piece.deflated = std::move(matches.size < runs.size ? matches : runs);
        on_step(piece.filtered_size);
    } else {
        const Method m = choose_method(filtered.data(), rows, stride);
        piece.deflated = deflate_piece(filtered.data(), piece.filtered_size, m, last, on_step);
    }
    return piece;
}

// Appends a chunk of `type` holding the `n` bytes at `data`, and its CRC.
void put_chunk(Bytes& out, const char* type, const std::uint8_t* data, std::size_t n) {
    std::uint8_t head[8];
    put_be32(head, static_cast<std::uint32_t>(n));
    std::memcpy(head + 4, type, 4);
    out.insert(out.end(), head, head + 8);
    if (n > 0) out.insert(out.end(), data, data + n);
    std::uint32_t crc = static_cast<std::uint32_t>(libdeflate_crc32(0, head + 4, 4));
    if (n > 0) crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, data, n));
    std::uint8_t tail[4];
    put_be32(tail, crc);
    out.insert(out.end(), tail, tail + 4);
}

// `threads` bands, or what the threading policy gives the picture's pixels.
int band_count(const PixelRows& p, int threads) {
    if (threads <= 0)
        threads = static_cast<int>(
            parts_for(kEncodedPixels, static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)));
    return std::clamp(threads, 1, p.height);
}

}  // namespace

Bytes encode_png(const PixelRows& picture, WorkProgress* progress, int threads) {
    if (picture.empty()) throw Error(errors::picture_empty(picture.width, picture.height));
    if (progress != nullptr) progress->set_total(2 * static_cast<std::int64_t>(picture.height));
    const int bands = band_count(picture, threads);
    std::vector<Piece> pieces(static_cast<std::size_t>(bands));
    const auto row_at = [&](int band) {
        return static_cast<int>(part_begin(static_cast<std::size_t>(picture.height), static_cast<std::size_t>(bands),
                                           static_cast<std::size_t>(band)));
    };
    // Each band fills its own piece (see run_parts).
    run_parts(pieces.size(), [&](std::size_t k) {
        const int band = static_cast<int>(k);
        pieces[k] = compress_band(picture, row_at(band), row_at(band + 1), band + 1 == bands, progress);
    });

    // The zlib stream: its header (deflate, 32 KiB window, no dictionary), the
    // pieces in order, and the Adler-32 of all the filtered bytes, combined from
    // the bands' own.
    std::uint32_t adler = 1;
    std::size_t deflated = 0;
    for (const Piece& piece : pieces) {
        adler =
            static_cast<std::uint32_t>(adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filtered_size)));
        deflated += piece.deflated.size;
    }
    std::vector<std::uint8_t> stream;
    reserve_large(stream, deflated + 6);
    stream.push_back(0x78);
    stream.push_back(0x01);
    for (Piece& piece : pieces) {
        stream.insert(stream.end(), piece.deflated.data(), piece.deflated.data() + piece.deflated.size);
        piece.deflated = {};
    }
    std::uint8_t check[4];
    put_be32(check, adler);
    stream.insert(stream.end(), check, check + 4);

    Bytes out;
    const std::size_t chunks = (stream.size() + kIdatData - 1) / kIdatData;
    reserve_large(out, sizeof kSignature + 25 + 21 + stream.size() + 12 * chunks + 12);
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    std::uint8_t ihdr[13];
    put_be32(ihdr, static_cast<std::uint32_t>(picture.width));
    put_be32(ihdr + 4, static_cast<std::uint32_t>(picture.height));
    ihdr[8] = 8;   // bits per sample
    ihdr[9] = 2;   // colour type RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // no interlacing
    put_chunk(out, "IHDR", ihdr, sizeof ihdr);
    std::uint8_t phys[9];
    put_be32(phys, 3780);  // 96 pixels per inch, in pixels per metre
    put_be32(phys + 4, 3780);
    phys[8] = 1;  // the unit is the metre
    put_chunk(out, "pHYs", phys, sizeof phys);
    for (std::size_t at = 0; at < stream.size(); at += kIdatData)
        put_chunk(out, "IDAT", stream.data() + at, std::min(kIdatData, stream.size() - at));
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace derovar
