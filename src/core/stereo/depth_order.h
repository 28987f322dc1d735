#pragma once
// The depth order of the segments: ascending by z1, with segments of equal depth
// in exactly the order that the classic exchange sort leaves them:
//
//   for i in 0 .. n-1: for j in i+1 .. n-1: if a[i].z1 > a[j].z1: swap(a[i], a[j])
//
// That procedure is quadratic; sort_segments gives the same order in O(n log n).

#include "core/stereo/figures.h"

namespace derovar {

// The segments are placed in `parts` parts of their depths side by side, or, with
// 0, in as many as the threading policy gives a list of this length (two for long
// lists where there are two cores, kDepthSlices); the order is the same either way.
void sort_segments(figure_list& segments, std::size_t parts = 0);

}  // namespace derovar
