#pragma once
// Drawable figures assembled from the scene rows, and the depth slices that the
// depth-coded drawing paints from far to near.

#include "core/files/scene_file.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace derovar {

// One figure or depth slice. The fields follow r_object from `kind` on.
//   kNamedPoint  label of a named point: vertex 1 is its position; x2 y2 z2 x3 y3
//                hold the ten characters as pair codes; z3 is the size (never 0)
//   kDot         vertex 1, z3 = size
//   kLine        vertices 1 and 2, z3 = size
//   other        three vertices (kTriangle is a filled triangle)
struct r_figure {
    std::int16_t kind = 0;
    std::int16_t x1 = 0, x2 = 0, x3 = 0;
    std::int16_t y1 = 0, y2 = 0, y3 = 0;
    std::int16_t z1 = 0, z2 = 0, z3 = 0;

    friend bool operator==(const r_figure&, const r_figure&) = default;
};

using figure_list = std::vector<r_figure>;

// Turns the scene rows into figures, one per figure row (not a named point) and one label
// per named point with a non-zero size, in row order.
//
// A figure's vertex takes the position of a named point whose name equals the
// vertex's name. Points are matched as a scan from the first row would meet
// them: the scan stops after the row at which every vertex of the figure has
// three non-zero coordinates, and each vertex keeps the last point of its name
// met up to there. A point with a zero coordinate therefore counts as missing
// and a later point of the same name replaces it; a name that matches no point
// leaves the vertex at 0, 0, 0. Points and lines get the row's size in z3.
//
// Names are looked up, not scanned for: the work is proportional to the rows
// plus, per distinct vertex-name combination, the points carrying those names.
figure_list assemble_figures(const a_pole_s& objects);
// The index in `objects` of the row that gave figures[figure] of assemble_figures.
std::size_t row_of_figure(const a_pole_s& objects, std::size_t figure);

// The ten characters of a label: each of x2, y2, z2, x3, y3 as a pair code.
// The first six are the point's name.
QString label_text(const r_figure& f);

// Appends the one-depth-unit slices of line f (kind 2) to out, from vertex 1
// towards vertex 2: n + 1 slices for n = |z2 - z1|, slice k at depth z1 +- k
// starting at vertex 1 + Trunc(k (vertex 2 - vertex 1) / (n + 1)); each slice
// ends where the next begins, the last at vertex 2 with z2 set. The slices carry
// the line's size in z3.
void slice_line(const r_figure& f, figure_list& out);

// The pieces the depth-coded drawing paints, unsorted: for every figure that is
// drawn at view distance d, a point becomes a zero-length line at its depth, a
// label stays as it is, a line is cut into depth slices, and three-vertex
// figures add nothing.
figure_list build_segments(const figure_list& figures, std::int32_t d);

}  // namespace derovar
