#include "core/stereo/depth_merge.h"

#include <algorithm>

namespace derovar {

void merge_pixel(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map, int x, int y,
                 const WornGlasses& glasses) {
    const auto l = static_cast<std::uint32_t>(left.pixel(x, y));
    const auto r = static_cast<std::uint32_t>(right.pixel(x, y));
    const MergedPixel m = merge_values(l, r, glasses);
    if (m.writes_depth) depth_map.set_pixel(x, y, m.depth);
    anaglyph.set_pixel(x, y, m.anaglyph);
    left.set_pixel(x, y, m.left);
    right.set_pixel(x, y, m.right);
}

namespace {
// Wide enough that each row of a band is a few cache lines long in every picture,
// narrow enough that the progress still moves during a large merge.
constexpr int kBand = 256;

// merge_values for a run of pixels, written without branches so that the compiler
// can turn it into vector selects; pictures of scattered depth codes would
// otherwise mispredict on most pixels. left_ink and right_ink are the colours of a
// pixel where the left or the right picture is nearer.
void merge_row(std::uint32_t* lp, std::uint32_t* rp, std::uint32_t* ap, std::uint32_t* dp, int x0, int x1,
               std::uint32_t left_ink, std::uint32_t right_ink) {
    for (int x = x0; x < x1; ++x) {
        const std::uint32_t l = lp[x] & kColourMask, r = rp[x] & kColourMask;
        const bool lw = l == kWhite, rw = r == kWhite;
        const bool empty = lw & rw;
        const bool same = (l == r) | (l == r + 1) | (l + 1 == r);
        const bool left_nearer = l < r;
        const std::uint32_t colour = same ? kBlack : left_nearer ? left_ink : right_ink;
        // The farther picture keeps white where it was white; everything else drawn turns black.
        const std::uint32_t lo = (!same & !left_nearer & lw) ? kWhite : kBlack;
        const std::uint32_t ro = (!same & left_nearer & rw) ? kWhite : kBlack;
        const std::uint32_t depth = (left_nearer & !same) ? l : r;
        ap[x] = Raster::kOpaque | (empty ? kWhite : colour);
        lp[x] = Raster::kOpaque | (empty ? kWhite : lo);
        rp[x] = Raster::kOpaque | (empty ? kWhite : ro);
        dp[x] = empty ? dp[x] : (Raster::kOpaque | depth);
    }
}
}  // namespace

void merge_pictures(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map,
                    const std::function<void(int)>& after_column, const WornGlasses& glasses) {
    const std::uint32_t left_ink = glasses.ink_only(Eye::Left), right_ink = glasses.ink_only(Eye::Right);
    const int w = left.width(), h = left.height();
    // The fast path writes every anaglyph pixel, so a picture of the right size
    // need not be cleared first.
    if (anaglyph.width() != w || anaglyph.height() != h) anaglyph.reset(w, h, kWhite);
    const bool same_size =
        right.width() == w && right.height() == h && depth_map.width() == w && depth_map.height() == h;
    for (int x0 = 0; x0 < w; x0 += kBand) {
        const int x1 = std::min(w, x0 + kBand);
        for (int y = 0; y < h; ++y) {
            if (!same_size) {
                std::fill(anaglyph.row(y) + x0, anaglyph.row(y) + x1, Raster::kOpaque | kWhite);
                for (int x = x0; x < x1; ++x) merge_pixel(left, right, anaglyph, depth_map, x, y, glasses);
                continue;
            }
            merge_row(left.row(y), right.row(y), anaglyph.row(y), depth_map.row(y), x0, x1, left_ink, right_ink);
        }
        if (after_column)
            for (int x = x0; x < x1; ++x) after_column(x);
    }
}

Raster combine_plain(const Raster& left, const Raster& right, const WornGlasses& glasses) {
    const std::uint32_t left_channels = glasses.mask(Eye::Left), right_channels = glasses.mask(Eye::Right);
    Raster out(left.width(), left.height(), kWhite);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const auto l = static_cast<std::uint32_t>(left.pixel(x, y));
            const auto r = static_cast<std::uint32_t>(right.pixel(x, y));
            out.set_pixel(x, y, (l | right_channels) & (r | left_channels));
        }
    return out;
}

}  // namespace derovar
