#pragma once
// The window's anaglyph from a left and a right picture, with the right picture
// moved by (dx, dy) against the left one, and the reverse: an anaglyph split into
// two grey pictures.

#include "core/raster/raster.h"
#include "core/stereo/compose.h"
#include "core/stereo/glasses.h"

#include <functional>

namespace derovar {

// The anaglyph of `left` and `right` with the right picture moved dx columns to
// the right and dy rows down: compose() with the layout "anaglyph". The result has
// the right picture's size W x H. For the default red/cyan glasses and the colour
// method,
//
//   A(x, y) = red(x, y) | cyan(x, y), where
//   red(x, y)  = L(x, y) & 0x0000FF   when (x, y) lies in the left picture, else 0x0000FF;
//   cyan(x, y) = R(x - dx, y - dy) & 0xFFFF00   when (x - dx, y - dy) lies in the
//                right picture, else 0xFFFF00.
//
// So the band that the moved right picture leaves uncovered has full green and
// blue (white on a white-background pair, aqua on a black one), and where the left
// picture does not reach (pairs of different sizes) the red is full, as on white.
// Shifts of any size and sign are allowed.
[[nodiscard]] Raster recompose(const Raster& left, const Raster& right, int dx, int dy, WornGlasses glasses = {},
                               Method method = Method::Colour);

// The grey picture of one eye taken from an anaglyph P of the same size: each
// pixel becomes grey(v), v the mean of the channels that reach that eye, rounded
// down. For red/cyan: left v = r, right v = (g + b) div 2.
// `column_done(x)`, when given, is called once for every column x = 0 .. W - 1 in
// increasing order, after that column is complete (columns are worked in narrow
// strips, so the calls for a strip follow each other).
[[nodiscard]] Raster split_eye(const Raster& anaglyph, Eye eye, const std::function<void(int)>& column_done = {});
[[nodiscard]] Raster split_eye(const Raster& anaglyph, Eye eye, WornGlasses glasses,
                               const std::function<void(int)>& column_done = {});

}  // namespace derovar
