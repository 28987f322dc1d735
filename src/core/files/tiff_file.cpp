#include "core/files/tiff_file.h"

#include "core/base/errors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace derovar {

namespace {

// The fields of a TIFF file in its byte order.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    bool big_endian;
    [[nodiscard]] std::uint32_t u16(std::size_t at) const {
        return big_endian ? static_cast<std::uint32_t>(p[at]) << 8 | p[at + 1]
                          : static_cast<std::uint32_t>(p[at + 1]) << 8 | p[at];
    }
    [[nodiscard]] std::uint32_t u32(std::size_t at) const {
        return big_endian ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }
};

enum Tag : std::uint32_t {
    kWidth = 256,
    kHeight = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kFillOrder = 266,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfig = 284,
    kResolutionUnit = 296,
    kPredictor = 317,
    kTileWidth = 322,
    kExtraSamples = 338,
    kSampleFormat = 339,
};
enum Type : std::uint32_t { kShort = 3, kLong = 4, kRational = 5 };

struct Entry {
    std::uint32_t tag = 0, type = 0, count = 0;
    std::size_t value_at = 0;  // where the value, or the offset of the values, stands
};

// The `i`-th value of an entry of SHORT or LONG values; false where it has no such value.
bool value_of(const Reader& r, const Entry& e, std::uint32_t i, std::uint32_t& out) {
    if ((e.type != kShort && e.type != kLong) || i >= e.count) return false;
    const std::size_t size = e.type == kShort ? 2 : 4;
    std::size_t at = e.value_at;
    if (size * e.count > 4) {
        at = r.u32(e.value_at);
        if (at > r.n || (r.n - at) / size < e.count) return false;
    }
    at += size * i;
    out = size == 2 ? r.u16(at) : r.u32(at);
    return true;
}

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

}  // namespace

bool looks_like_tiff(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

std::optional<Raster> decode_plain_tiff(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || !looks_like_tiff(data, size)) return std::nullopt;
    const Reader r{data, size, data[0] == 'M'};
    const std::size_t ifd = r.u32(4);
    if (ifd < 8 || ifd > size - 2) return std::nullopt;
    const std::size_t count = r.u16(ifd);
    if ((size - ifd - 2) / 12 < count) return std::nullopt;
    Entry width, height, bits, offsets, counts, rows_per_strip;
    // Tags the plain kind may lack take their defaults; any other value than the
    // default leaves the file to Qt.
    std::uint32_t compression = 1, photometric = 0, samples = 1, planar = 1, fill = 1, orientation = 1, predictor = 1;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = ifd + 2 + 12 * k;
        Entry e{r.u16(at), r.u16(at + 2), r.u32(at + 4), at + 8};
        std::uint32_t v = 0;
        const auto single = [&](std::uint32_t& out) { return e.count == 1 && value_of(r, e, 0, out); };
        switch (e.tag) {
        case kWidth: width = e; break;
        case kHeight: height = e; break;
        case kBitsPerSample: bits = e; break;
        case kStripOffsets: offsets = e; break;
        case kStripByteCounts: counts = e; break;
        case kRowsPerStrip: rows_per_strip = e; break;
        case kCompression:
            if (!single(compression)) return std::nullopt;
            break;
        case kPhotometric:
            if (!single(photometric)) return std::nullopt;
            break;
        case kSamplesPerPixel:
            if (!single(samples)) return std::nullopt;
            break;
        case kPlanarConfig:
            if (!single(planar)) return std::nullopt;
            break;
        case kFillOrder:
            if (!single(fill)) return std::nullopt;
            break;
        case kOrientation:
            if (!single(orientation)) return std::nullopt;
            break;
        case kPredictor:
            if (!single(predictor)) return std::nullopt;
            break;
        case kSampleFormat:
            for (std::uint32_t i = 0; i < e.count; ++i)
                if (!value_of(r, e, i, v) || v != 1) return std::nullopt;
            break;
        case kTileWidth:
        case kExtraSamples: return std::nullopt;
        default: break;
        }
    }
    if (compression != 1 || photometric != 2 || samples != 3 || planar != 1 || fill != 1 || orientation != 1 ||
        predictor != 1)
        return std::nullopt;
    std::uint32_t w = 0, h = 0;
    if (!value_of(r, width, 0, w) || !value_of(r, height, 0, h) || w == 0 || h == 0) return std::nullopt;
    if (bits.count != 3) return std::nullopt;
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint32_t b = 0;
        if (!value_of(r, bits, i, b) || b != 8) return std::nullopt;
    }
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    if (picture_too_large(w, h)) throw Error(errors::picture_too_large(w, h));
    std::uint32_t rps = h;
    if (rows_per_strip.count != 0 && (!value_of(r, rows_per_strip, 0, rps) || rps == 0)) return std::nullopt;
    rps = std::min(rps, h);
    const std::uint32_t strips = (h + rps - 1) / rps;
    if (offsets.count != strips || counts.count != strips) return std::nullopt;

    // Every strip whole inside the file, before anything is decoded.
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(w);
    std::vector<std::size_t> starts(strips);
    for (std::uint32_t s = 0; s < strips; ++s) {
        std::uint32_t at = 0, n = 0;
        if (!value_of(r, offsets, s, at) || !value_of(r, counts, s, n)) return std::nullopt;
        const std::size_t rows = std::min<std::size_t>(rps, h - static_cast<std::size_t>(s) * rps);
        if (n < rows * row_bytes || at > size || size - at < rows * row_bytes) return std::nullopt;
        starts[s] = at;
    }
    Raster out(static_cast<int>(w), static_cast<int>(h));
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = data + starts[y / rps] + (y % rps) * row_bytes;
        std::uint32_t* d = out.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < w; ++x, s += 3)
            d[x] =
                Raster::kOpaque | s[0] | static_cast<std::uint32_t>(s[1]) << 8 | static_cast<std::uint32_t>(s[2]) << 16;
    }
    return out;
}

Bytes encode_tiff(const PixelRows& picture) {
    if (picture.empty()) throw Error(errors::picture_empty(picture.width, picture.height));
    const std::uint32_t w = static_cast<std::uint32_t>(picture.width), h = static_cast<std::uint32_t>(picture.height);
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(w);
    // Header, the directory of 13 entries, the values that do not fit in an
    // entry (bits per sample, the two resolutions), then the one strip.
    constexpr std::uint32_t kEntries = 13;
    constexpr std::uint32_t kIfd = 8;
    constexpr std::uint32_t kValues = kIfd + 2 + 12 * kEntries + 4;
    constexpr std::uint32_t kBits = kValues, kXRes = kBits + 8, kYRes = kXRes + 8, kStrip = kYRes + 8;
    const std::size_t pixels = row_bytes * h;
    Bytes out(kStrip + pixels);
    std::uint8_t* p = out.data();
    p[0] = p[1] = 'I';
    put16(p + 2, 42);
    put32(p + 4, kIfd);
    put16(p + kIfd, kEntries);
    std::uint8_t* e = p + kIfd + 2;
    const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        put16(e, tag);
        put16(e + 2, type);
        put32(e + 4, count);
        if (type == kShort && count == 1)
            put16(e + 8, value);
        else
            put32(e + 8, value);
        e += 12;
    };
    entry(kWidth, kLong, 1, w);
    entry(kHeight, kLong, 1, h);
    entry(kBitsPerSample, kShort, 3, kBits);
    entry(kCompression, kShort, 1, 1);
    entry(kPhotometric, kShort, 1, 2);  // RGB
    entry(kStripOffsets, kLong, 1, kStrip);
    entry(kSamplesPerPixel, kShort, 1, 3);
    entry(kRowsPerStrip, kLong, 1, h);
    // A strip beyond 4 GiB cannot be counted; the picture limit keeps strips far below.
    entry(kStripByteCounts, kLong, 1, static_cast<std::uint32_t>(pixels));
    entry(kXResolution, kRational, 1, kXRes);
    entry(kYResolution, kRational, 1, kYRes);
    entry(kPlanarConfig, kShort, 1, 1);    // samples of a pixel together
    entry(kResolutionUnit, kShort, 1, 2);  // inch
    put32(e, 0);                           // no further directory
    for (int i = 0; i < 3; ++i) put16(p + kBits + 2 * i, 8);
    put32(p + kXRes, 96);
    put32(p + kXRes + 4, 1);
    put32(p + kYRes, 96);
    put32(p + kYRes + 4, 1);
    std::uint8_t* d = p + kStrip;
    for (int y = 0; y < picture.height; ++y, d += 3 * static_cast<std::size_t>(w))
        rgb_of_row(picture.row(y), picture.order, picture.width, d);
    return out;
}

}  // namespace derovar
