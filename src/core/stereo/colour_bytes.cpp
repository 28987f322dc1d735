#include "core/stereo/colour_bytes.h"

#include <algorithm>
#include <cstring>

namespace derovar {

bool colour_bmp24_bytes(const PixelRows& left, const PixelRows& right, const Composition& c, std::uint8_t* pixels,
                        std::size_t stride) {
    if (c.layout != Layout::Anaglyph || c.method != Method::Colour || left.order != PixelOrder::Bgr24 ||
        right.order != PixelOrder::Bgr24)
        return false;
    const GlassesType& g = c.glasses.table();
    const bool left_first = c.glasses.first_eye() == Eye::Left;
    const std::uint32_t left_mask = left_first ? g.first : g.second;
    // The channel of a one-channel mask as a byte of B G R; 0x0000FF is red.
    auto byte_of = [](std::uint32_t mask) { return mask == 0x0000FF ? 2 : mask == 0x00FF00 ? 1 : 0; };
    const bool left_single = __builtin_popcount(left_mask) == 8;
    if (!left_single && __builtin_popcount(left_mask) != 16) return false;
    const int w = std::max(right.width, 0), h = std::max(right.height, 0);
    // Frame column ranges each picture reaches, and its row for a frame row: the
    // left picture sits at (0, 0), the right one moved by (dx, dy).
    struct Source {
        const PixelRows* rows;
        long long dx, dy;
        int begin, end;
    };
    auto source = [&](const PixelRows& p, long long dx, long long dy) {
        const long long b = std::clamp<long long>(dx, 0, w);
        const long long e = std::clamp<long long>(dx + std::max(p.width, 0), 0, w);
        return Source{&p, dx, dy, static_cast<int>(b), static_cast<int>(std::max(b, e))};
    };
    const Source l = source(left, 0, 0), r = source(right, c.dx, c.dy);
    const Source& two = left_single ? r : l;
    const Source& one = left_single ? l : r;
    const int k = byte_of(left_single ? left_mask : (kColourMask & ~left_mask));
    auto row_of = [](const Source& s, int y) -> const std::uint8_t* {
        const long long sy = y - s.dy;
        if (sy < 0 || sy >= s.rows->height || s.begin == s.end) return nullptr;
        return s.rows->row(static_cast<int>(sy)) + 3 * (s.begin - s.dx);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = pixels + static_cast<std::size_t>(h - 1 - y) * stride;
        const std::uint8_t* t = row_of(two, y);
        if (t != nullptr) {
            std::memset(d, 0xFF, 3 * static_cast<std::size_t>(two.begin));
            std::memcpy(d + 3 * two.begin, t, 3 * static_cast<std::size_t>(two.end - two.begin));
            std::memset(d + 3 * two.end, 0xFF, 3 * static_cast<std::size_t>(w - two.end));
        } else {
            std::memset(d, 0xFF, 3 * static_cast<std::size_t>(w));
        }
        const std::uint8_t* o = row_of(one, y);
        const int ob = o != nullptr ? one.begin : w, oe = o != nullptr ? one.end : w;
        for (int x = 0; x < ob; ++x) d[3 * x + k] = 0xFF;
        for (int x = ob; x < oe; ++x) d[3 * x + k] = o[3 * (x - ob) + k];
        for (int x = oe; x < w; ++x) d[3 * x + k] = 0xFF;
        std::memset(d + 3 * static_cast<std::size_t>(w), 0, stride - 3 * static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace derovar
