#include "core/stereo/split.h"

#include <algorithm>

namespace derovar {

Raster split_eye(const Raster& anaglyph, Eye eye, const std::function<void(int)>& column_done) {
    return split_eye(anaglyph, eye, WornGlasses{}, column_done);
}

Raster split_eye(const Raster& anaglyph, Eye eye, WornGlasses glasses, const std::function<void(int)>& column_done) {
    const int w = anaglyph.width();
    const int h = anaglyph.height();
    Raster out(w, h);
    const std::uint32_t mask = glasses.mask(eye);
    // The channels' bytes, and whether there are two of them to average.
    int shifts[2] = {0, 0};
    int count = 0;
    for (int shift = 0; shift < 24 && count < 2; shift += 8)
        if ((mask >> shift) & 0xFFu) shifts[count++] = shift;
    const int s0 = shifts[0], s1 = count == 2 ? shifts[1] : shifts[0];
    // Walking a picture column by column jumps a whole row per pixel, which on a
    // large picture misses the cache and the TLB at every step. Wide strips of
    // columns, row by row inside a strip, read memory in order while the caller
    // still sees every column finish in order.
    constexpr int kStrip = 1024;
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int x1 = std::min(x0 + kStrip, w);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* s = anaglyph.row(y);
            std::uint32_t* d = out.row(y);
            // With one channel both terms are that channel and the mean is itself.
            for (int x = x0; x < x1; ++x)
                d[x] = Raster::kOpaque | grey((((s[x] >> s0) & 0xFFu) + ((s[x] >> s1) & 0xFFu)) / 2);
        }
        if (column_done)
            for (int x = x0; x < x1; ++x) column_done(x);
    }
    return out;
}

}  // namespace derovar
