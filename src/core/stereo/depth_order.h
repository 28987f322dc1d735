#pragma once
// The depth order of the segments: ascending by z1, with segments of equal depth
// in exactly the order that the classic exchange sort leaves them:
//
//   for i in 0 .. n-1: for j in i+1 .. n-1: if a[i].z1 > a[j].z1: swap(a[i], a[j])
//
// That procedure is quadratic; sort_segments gives the same order in O(n log n).

#include "core/stereo/figures.h"

namespace derovar {

// Lists of at least `threads_from` segments are placed by two threads where there
// are two cores; the order is the same either way.
void sort_segments(figure_list& segments, std::size_t threads_from = 100000);

}  // namespace derovar
