#pragma once
// Composition of the left and right pictures into the anaglyph and the per-pixel
// depth map, for the glasses the viewer wears (red/aqua for the default red/cyan).
//
// Depth-coded pictures carry at every drawn pixel the depth code of the nearest
// surface there (smaller is nearer, white 0xFFFFFF is nothing). The merge lets the
// nearer of the two decide the anaglyph colour and records its code in the depth
// map; afterwards the two stereo pictures are plain black drawings on white.

#include "core/raster/raster.h"
#include "core/stereo/glasses.h"

#include <cstdint>
#include <functional>

namespace derovar {

// The result of merging one pixel with left value L and right value R.
struct MergedPixel {
    std::uint32_t anaglyph;
    std::uint32_t left;
    std::uint32_t right;
    bool writes_depth;  // false only where both are white: the depth map keeps its value
    std::uint32_t depth;
};

// Codes that differ by at most one count as the same surface, seen by both eyes
// (black). Otherwise the smaller code wins and the pixel shows as black ink seen by
// that eye only: glasses.ink_only(Eye::Left) where the left picture is nearer
// (aqua for red/cyan), glasses.ink_only(Eye::Right) where the right one is (red);
// a pixel drawn in one picture only is nearer than the empty other. The loser's
// picture keeps white where it was white.
constexpr MergedPixel merge_values(std::uint32_t l, std::uint32_t r, const WornGlasses& glasses = {}) {
    if (l == kWhite && r == kWhite) return {kWhite, kWhite, kWhite, false, 0};
    if (l == r || l == r + 1 || l + 1 == r) return {kBlack, kBlack, kBlack, true, r};
    if (l > r) return {glasses.ink_only(Eye::Right), l == kWhite ? kWhite : kBlack, kBlack, true, r};
    return {glasses.ink_only(Eye::Left), kBlack, r == kWhite ? kWhite : kBlack, true, l};
}

// The merge of pixel (x, y): reads left and right there and writes the anaglyph,
// both stereo pictures and (unless both were white) the depth map. A value read
// outside a picture is -1, as pixel() gives it; writes outside are dropped.
void merge_pixel(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map, int x, int y,
                 const WornGlasses& glasses = {});

// Gives `anaglyph` the size of `left` and merges every pixel, column by column in
// effect: after the last pixel of column x is merged, `after_column(x)` is called,
// in increasing x. (The pixels are visited in cache-friendly bands of columns; the
// order is not observable because every pixel is merged on its own.)
void merge_pictures(Raster& left, Raster& right, Raster& anaglyph, Raster& depth_map,
                    const std::function<void(int)>& after_column = {}, const WornGlasses& glasses = {});

// The plain combination, each eye's channels from its own picture:
// (L | mask(right eye)) & (R | mask(left eye)), in a picture of the size of `left`.
// For red/cyan that is red from the left picture, green and blue from the right.
Raster combine_plain(const Raster& left, const Raster& right, const WornGlasses& glasses = {});

}  // namespace derovar
