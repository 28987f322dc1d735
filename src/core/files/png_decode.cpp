// The PNG reader: chunks checked as libpng checks them under Qt, the image data
// inflated by libdeflate, the rows unfiltered (and de-interlaced) here, and the
// samples taken in as Qt's reader takes them (see png_file.h).
#include "core/base/errors.h"
#include "core/base/large_buffer.h"
#include "core/files/png_file.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace derovar {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kMaxLength = 0x7FFFFFFFu;  // of a chunk, a width, a height

[[noreturn]] void not_valid(const std::string& reason) { throw Error(std::string(kPngNotValid) + ": " + reason); }

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline std::uint32_t grey(std::uint32_t v) { return Raster::kOpaque | v | v << 8 | v << 16; }
inline std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return Raster::kOpaque | r | g << 8 | b << 16;
}
// A 16-bit sample as 8 bits, rounded to the nearest, as Qt converts its 16-bit pictures.
inline std::uint32_t to8(std::uint32_t v) { return (v * 255 + 32767) / 65535; }

enum Colour : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0;
    Colour colour = kGrey;
    bool interlaced = false;
    [[nodiscard]] int channels() const {
        return colour == kGrey || colour == kPalette ? 1 : colour == kGreyAlpha ? 2 : colour == kRgb ? 3 : 4;
    }
};

// What the chunks say: the header, the image data's pieces, and what the samples
// become.
struct Chunks {
    Header header;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> idat;
    std::size_t idat_bytes = 0;
    std::vector<std::uint32_t> palette;
    bool has_trns = false;
    std::uint32_t trns_grey = 0;  // the grey level tRNS names, for grey pictures
};

Header header_of(const std::uint8_t* h) {
    Header out;
    out.width = be32(h);
    out.height = be32(h + 4);
    out.depth = h[8];
    if (out.width == 0 || out.height == 0 || out.width > kMaxLength || out.height > kMaxLength)
        not_valid("size " + std::to_string(out.width) + "x" + std::to_string(out.height) + " not allowed");
    const int d = out.depth;
    bool depth_ok = false;
    switch (h[9]) {
    case kGrey: depth_ok = d == 1 || d == 2 || d == 4 || d == 8 || d == 16; break;
    case kPalette: depth_ok = d == 1 || d == 2 || d == 4 || d == 8; break;
    case kRgb:
    case kGreyAlpha:
    case kRgba: depth_ok = d == 8 || d == 16; break;
    default: not_valid("colour type " + std::to_string(h[9]) + " unknown");
    }
    if (!depth_ok) not_valid(std::to_string(d) + " bits a sample not allowed for colour type " + std::to_string(h[9]));
    out.colour = static_cast<Colour>(h[9]);
    if (h[10] != 0) not_valid("compression method unknown");
    if (h[11] != 0) not_valid("filter method unknown");
    if (h[12] > 1) not_valid("interlace method unknown");
    out.interlaced = h[12] == 1;
    return out;
}

// Walks the chunks from the header to the end chunk, as libpng does under Qt's
// reader: a critical chunk damaged, misplaced or unknown refuses the file; an
// ancillary one that is damaged or makes no sense is passed over; bytes after the
// end chunk are not read. Like Qt, it takes an end chunk whose CRC the file lacks.
Chunks read_chunks(const std::uint8_t* data, std::size_t size) {
    if (size < 8 + 25) not_valid("file cut short in its header");
    if (be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) not_valid("header chunk missing");
    if (be32(data + 29) != static_cast<std::uint32_t>(libdeflate_crc32(0, data + 12, 17)))
        not_valid("CRC error in the header chunk");
    Chunks c;
    c.header = header_of(data + 16);
    const Header& h = c.header;
    if (picture_too_large(h.width, h.height)) throw Error(errors::picture_too_large(h.width, h.height));

    bool has_plte = false, idat_ended = false;
    for (std::size_t at = 33;;) {
        const std::size_t left = size - at;
        if (left < 8) not_valid("file cut short before its end chunk");
        const std::uint32_t length = be32(data + at);
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = data + at + 8;
        const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (is("IEND") && length == 0 && left < 12) break;  // the last CRC missing
        if (length > kMaxLength) not_valid("chunk length " + std::to_string(length) + " not allowed");
        for (int i = 0; i < 4; ++i)
            if ((type[i] | 0x20) < 'a' || (type[i] | 0x20) > 'z') not_valid("chunk type not valid");
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (left - 12 < length) not_valid("file cut short in chunk " + name);
        at += 12 + length;
        const bool critical = (type[0] & 0x20) == 0;
        if (be32(body + length) != static_cast<std::uint32_t>(libdeflate_crc32(0, type, length + 4))) {
            if (critical) not_valid("CRC error in chunk " + name);
            continue;
        }
        if (!is("IDAT") && !c.idat.empty()) idat_ended = true;
        if (is("IDAT")) {
            if (idat_ended) not_valid("image data not in one run of chunks");
            if (h.colour == kPalette && !has_plte) not_valid("palette missing");
            c.idat.emplace_back(body, length);
            c.idat_bytes += length;
        } else if (is("IEND")) {
            break;
        } else if (is("PLTE")) {
            // As libpng: a second palette refuses the file, one after the image
            // data is passed over, and only a palette picture's must be well formed
            // (the others' go unused).
            if (has_plte) not_valid("palette chunk repeated");
            if (!c.idat.empty()) continue;
            has_plte = true;
            if (h.colour != kPalette) continue;
            if (length % 3 != 0 || length > 3 * 256 || length == 0)
                not_valid("palette of " + std::to_string(length) + " bytes");
            // A palette longer than the indices reach is cut to what they reach.
            const std::size_t entries = std::min<std::size_t>(length / 3, std::size_t{1} << h.depth);
            for (std::size_t i = 0; i < entries; ++i)
                c.palette.push_back(rgb(body[3 * i], body[3 * i + 1], body[3 * i + 2]));
        } else if (is("tRNS")) {
            // Only a grey picture's transparent level shows in the pixels (see
            // decode_png); a misplaced, repeated or malformed chunk is passed over.
            if (h.colour == kGrey && length == 2 && c.idat.empty() && !c.has_trns) {
                c.has_trns = true;
                c.trns_grey = static_cast<std::uint32_t>(body[0]) << 8 | body[1];
            }
        } else if (is("IHDR")) {
            not_valid("header chunk repeated");
        } else if (critical) {
            not_valid("critical chunk " + name + " unknown");
        }
    }
    if (c.idat.empty()) not_valid("image data missing");
    return c;
}

// The Paeth predictor of the format (see png_encode.cpp).
inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int pa = std::abs(int{b} - int{c});
    const int pb = std::abs(int{a} - int{c});
    const int pc = std::abs(int{a} + int{b} - 2 * int{c});
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filter of one row of n bytes in place (`prev` the row above, already
// undone; zeros above a pass's first row), `bpp` bytes a pixel (1 below 8 bits).
void unfilter_row(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp) {
    const std::size_t head = std::min(n, bpp);
    switch (type) {
    case 0: return;
    case 1:
        for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        return;
    case 2:
        for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
        return;
    case 3:
        for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prev[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
        return;
    case 4:
        for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return;
    default: not_valid("filter type " + std::to_string(type) + " unknown");
    }
}

// Sample `i` of a row of `bits`-bit samples, as stored (big-endian at 16 bits).
inline std::uint32_t sample(const std::uint8_t* row, std::size_t i, int bits) {
    switch (bits) {
    case 16: return static_cast<std::uint32_t>(row[2 * i]) << 8 | row[2 * i + 1];
    case 8: return row[i];
    default: {
        const std::size_t bit = i * static_cast<std::size_t>(bits);
        const int shift = 8 - bits - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    }
}

// Turns rows of samples into pixels as Qt's reader does.
class Pixels {
public:
    explicit Pixels(const Chunks& c) : h_(c.header) {
        const int bits = h_.depth;
        if (h_.colour == kPalette) {
            // Qt's two-colour pictures keep white for an index the palette lacks;
            // its others show the palette's first colour there.
            table_ = c.palette;
            const std::uint32_t missing = bits == 1 ? grey(255) : table_.front();
            table_.resize(std::size_t{1} << bits, missing);
        } else if (h_.colour == kGrey && bits == 1) {
            table_ = {grey(0), grey(255)};
        } else if (h_.colour == kGrey && (bits < 8 || (bits == 8 && c.has_trns))) {
            // Qt makes these a colour table of the grey levels and gives the level
            // that tRNS names no colour at all, which shows black.
            const std::uint32_t levels = 1u << bits;
            for (std::uint32_t i = 0; i < levels; ++i) table_.push_back(grey(i * 255 / (levels - 1)));
            if (c.has_trns && c.trns_grey < levels) table_[c.trns_grey] = grey(0);
        }
    }

    // Pixels x0, x0 + dx, ... of output row `out` from the `n` pixels of `row`.
    void put(const std::uint8_t* row, std::size_t n, std::uint32_t* out, std::size_t dx) const {
        const int bits = h_.depth;
        if (!table_.empty()) {
            for (std::size_t x = 0; x < n; ++x) out[x * dx] = table_[sample(row, x, bits)];
            return;
        }
        const std::size_t ch = static_cast<std::size_t>(h_.channels());
        if (bits == 8 && dx == 1) {  // the common files, in loops of their own
            switch (ch) {
            case 1:
                for (std::size_t x = 0; x < n; ++x) out[x] = grey(row[x]);
                return;
            case 2:
                for (std::size_t x = 0; x < n; ++x) out[x] = grey(row[2 * x]);
                return;
            case 3:
                for (std::size_t x = 0; x < n; ++x) out[x] = rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                return;
            default:
                for (std::size_t x = 0; x < n; ++x) out[x] = rgb(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
                return;
            }
        }
        const auto eight = [&](std::size_t i) { return bits == 16 ? to8(sample(row, i, 16)) : sample(row, i, bits); };
        for (std::size_t x = 0; x < n; ++x) {
            const std::size_t i = x * ch;
            out[x * dx] = ch <= 2 ? grey(eight(i)) : rgb(eight(i), eight(i + 1), eight(i + 2));
        }
    }

private:
    Header h_;
    std::vector<std::uint32_t> table_;  // for grey and palette pictures that have one
};

struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr std::array<Pass, 1> kWhole{{{0, 0, 1, 1}}};

// The pixels a pass covers across and down.
std::size_t pass_extent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Decompressor() {
        if (d == nullptr) throw std::bad_alloc();
    }
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The first `size` bytes a zlib stream inflates to, for a stream that holds more
// than the picture's rows: libpng takes the rows and passes over the rest, checksum
// included, and so does this.
void inflate_rows(const std::uint8_t* z, std::size_t z_size, std::uint8_t* out, std::size_t size) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK) throw std::bad_alloc();
    std::size_t taken = 0, given = 0;
    int r = Z_OK;
    while (given < size && r == Z_OK) {
        const std::size_t in = std::min<std::size_t>(z_size - taken, 1u << 30);
        const std::size_t room = std::min<std::size_t>(size - given, 1u << 30);
        s.next_in = const_cast<Bytef*>(z + taken);
        s.avail_in = static_cast<uInt>(in);
        s.next_out = out + given;
        s.avail_out = static_cast<uInt>(room);
        r = inflate(&s, Z_NO_FLUSH);
        taken += in - s.avail_in;
        given += room - s.avail_out;
        if (r == Z_BUF_ERROR && s.avail_in == 0 && taken == z_size) break;
    }
    inflateEnd(&s);
    if (given < size) not_valid("image data corrupt");
}

}  // namespace

bool looks_like_png(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

Raster decode_png(const std::uint8_t* data, std::size_t size, WorkProgress* progress) {
    if (!looks_like_png(data, size)) not_valid("no PNG signature");
    const Chunks c = read_chunks(data, size);
    const Header& h = c.header;

    // The rows of every pass, each a filter byte and its packed samples.
    const std::size_t bits_per_pixel = static_cast<std::size_t>(h.channels()) * static_cast<std::size_t>(h.depth);
    const std::size_t bpp = std::max<std::size_t>(1, bits_per_pixel / 8);
    const auto row_bytes = [&](std::size_t pixels) { return (pixels * bits_per_pixel + 7) / 8; };
    const Pass* passes = h.interlaced ? kAdam7.data() : kWhole.data();
    const std::size_t pass_count = h.interlaced ? kAdam7.size() : kWhole.size();
    std::size_t filtered_size = 0, rows = 0;
    for (std::size_t p = 0; p < pass_count; ++p) {
        const std::size_t pw = pass_extent(h.width, passes[p].x0, passes[p].dx);
        const std::size_t ph = pass_extent(h.height, passes[p].y0, passes[p].dy);
        if (pw == 0 || ph == 0) continue;
        filtered_size += ph * (row_bytes(pw) + 1);
        rows += ph;
    }
    if (progress != nullptr) progress->set_total(static_cast<std::int64_t>(rows));

    // The zlib stream: one piece in place, several joined. (The large buffers are
    // RawBytes: nothing clears them, and huge pages spare most of the page faults
    // of fresh memory.)
    RawBytes joined;
    const std::uint8_t* z = c.idat.front().first;
    if (c.idat.size() > 1) {
        joined = RawBytes(c.idat_bytes);
        std::size_t at = 0;
        for (const auto& [p, n] : c.idat) {
            std::memcpy(joined.data() + at, p, n);
            at += n;
        }
        z = joined.data();
    }
    // Deflate with a window of at most 32 KiB and no preset dictionary.
    if (c.idat_bytes < 2 || (z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) != 0 ||
        (z[0] * 256 + z[1]) % 31 != 0)
        not_valid("zlib header not valid");
    RawBytes filtered(filtered_size);
    Decompressor d;
    // Bytes after the stream's end are passed over, as libpng passes them over.
    switch (libdeflate_zlib_decompress(d.d, z, c.idat_bytes, filtered.data(), filtered_size, nullptr)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_SHORT_OUTPUT: not_valid("image data cut short");
    case LIBDEFLATE_INSUFFICIENT_SPACE: inflate_rows(z, c.idat_bytes, filtered.data(), filtered_size); break;
    default: not_valid("image data corrupt");
    }

    Raster out(static_cast<int>(h.width), static_cast<int>(h.height));
    const Pixels pixels(c);
    std::uint8_t* row = filtered.data();
    std::size_t done = 0;
    for (std::size_t p = 0; p < pass_count; ++p) {
        const Pass& pass = passes[p];
        const std::size_t pw = pass_extent(h.width, pass.x0, pass.dx);
        const std::size_t ph = pass_extent(h.height, pass.y0, pass.dy);
        if (pw == 0 || ph == 0) continue;
        const std::size_t n = row_bytes(pw);
        const std::vector<std::uint8_t> zeros(n, 0);
        const std::uint8_t* prev = zeros.data();
        for (std::size_t py = 0; py < ph; ++py, row += n + 1) {
            unfilter_row(row[0], row + 1, prev, n, bpp);
            prev = row + 1;
            const int y = static_cast<int>(pass.y0 + py * pass.dy);
            pixels.put(row + 1, pw, out.row(y) + pass.x0, pass.dx);
            if (++done % 64 == 0) report(progress, 64);
        }
    }
    report(progress, static_cast<std::int64_t>(done % 64));
    return out;
}

}  // namespace derovar
