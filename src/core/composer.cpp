/*
 * Merges a left and a right picture into an anaglyph and a depth map through merge_values, which
 * also yields new values for both sources, so these are rewritten in place. merge_pictures works
 * in column bands, on raw rows when all sizes agree and through merge_pixel otherwise.
 * combine_plain only mixes channels and leaves its inputs unchanged.
 */
#include "core/composer.h"

#include <algorithm>

namespace derovar {

// Both sources are read before either is overwritten; the depth map keeps its old value where
// writes_depth is false.
void merge_pixel(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map, int x, int y) {
    const auto l = static_cast<std::uint32_t>(left.pixel(x, y));
    const auto r = static_cast<std::uint32_t>(right.pixel(x, y));
    const MergedPixel m = merge_values(l, r);
    if (m.writes_depth) depth_map.set_pixel(x, y, m.depth);
    anaglyph.set_pixel(x, y, m.anaglyph);
    left.set_pixel(x, y, m.left);
    right.set_pixel(x, y, m.right);
}

namespace {
// Wide enough that each row of a band is a few cache lines long in every picture,
// narrow enough that the progress still moves during a large merge.
constexpr int kBand = 256;
}  // namespace

void merge_pictures(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map,
                    const std::function<void(int)>& after_column) {
    const int w = left.width(), h = left.height();
    anaglyph.reset(w, h, kWhite);
    const bool same_size = right.width() == w && right.height() == h && depth_map.width() == w &&
                           depth_map.height() == h;
    for (int x0 = 0; x0 < w; x0 += kBand) {
        const int x1 = std::min(w, x0 + kBand);
        for (int y = 0; y < h; ++y) {
            if (!same_size) {
                for (int x = x0; x < x1; ++x) merge_pixel(left, right, anaglyph, depth_map, x, y);
                continue;
            }
            std::uint32_t* lp = left.row(y);
            std::uint32_t* rp = right.row(y);
            std::uint32_t* ap = anaglyph.row(y);
            std::uint32_t* dp = depth_map.row(y);
            for (int x = x0; x < x1; ++x) {
                // Rows store kOpaque with the colour, so it is masked off before the comparison
                // with kWhite and set again on writing.
                const std::uint32_t l = lp[x] & kColourMask, r = rp[x] & kColourMask;
                if (l == kWhite && r == kWhite) continue;  // the anaglyph is white already
                const MergedPixel m = merge_values(l, r);
                ap[x] = Raster::kOpaque | m.anaglyph;
                lp[x] = Raster::kOpaque | m.left;
                rp[x] = Raster::kOpaque | m.right;
                dp[x] = Raster::kOpaque | m.depth;
            }
        }
        // Columns are reported in rising order, but only once their whole band is merged: width
        // 600 reports after columns 255, 511 and 599.
        if (after_column)
            for (int x = x0; x < x1; ++x) after_column(x);
    }
}

// The low byte comes from left, the upper two from right: 0x112233 and 0x445566 give 0xFFFF33 &
// 0x4455FF = 0x445533.
Raster combine_plain(const Raster& left, const Raster& right) {
    Raster out(left.width(), left.height(), kWhite);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const auto l = static_cast<std::uint32_t>(left.pixel(x, y));
            const auto r = static_cast<std::uint32_t>(right.pixel(x, y));
            out.set_pixel(x, y, (l | 0xFFFF00u) & (r | 0x0000FFu));
        }
    return out;
}

}  // namespace derovar
