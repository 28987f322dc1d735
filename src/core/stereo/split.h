#pragma once
// An anaglyph split into two grey pictures, one for each eye: the reverse of the
// composition's colour method, as far as one picture can be undone.

#include "core/raster/raster.h"
#include "core/stereo/glasses.h"

#include <functional>

namespace derovar {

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
