#pragma once
// The straightforward forms of figure assembly and depth order: a scan of the
// whole scene for every figure, and the quadratic exchange sort. The fast code
// in the core must give exactly what these give.

#include "core/files/scene_file.h"
#include "core/stereo/figures.h"

#include <utility>

namespace derovar::plain {

inline figure_list assemble_figures(const a_pole_s& objects) {
    figure_list figures;
    for (const r_object& r : objects) {
        if (r.kind != kNamedPoint) {
            r_figure f;
            f.kind = r.kind;
            for (const r_object& p : objects) {
                if (p.kind == kNamedPoint) {
                    if (p.x2 == r.x1 && p.y2 == r.y1 && p.z2 == r.z1) f.x1 = p.x1, f.y1 = p.y1, f.z1 = p.z1;
                    if (r.kind != kDot && p.x2 == r.x2 && p.y2 == r.y2 && p.z2 == r.z2)
                        f.x2 = p.x1, f.y2 = p.y1, f.z2 = p.z1;
                    if (r.kind != kDot && r.kind != kLine && p.x2 == r.x3 && p.y2 == r.y3 && p.z2 == r.z3)
                        f.x3 = p.x1, f.y3 = p.y1, f.z3 = p.z1;
                }
                const bool v1 = f.x1 != 0 && f.y1 != 0 && f.z1 != 0;
                const bool v2 = (f.x2 != 0 && f.y2 != 0 && f.z2 != 0) || r.kind == kDot;
                const bool v3 = (f.x3 != 0 && f.y3 != 0 && f.z3 != 0) || r.kind == kDot || r.kind == kLine;
                if (v1 && v2 && v3) break;
            }
            if (r.kind == kDot || r.kind == kLine) f.z3 = r.z3;
            figures.push_back(f);
        } else if (r.z3 != 0) {
            figures.push_back({kNamedPoint, r.x1, r.x2, r.x3, r.y1, r.y2, r.y3, r.z1, r.z2, r.z3});
        }
    }
    return figures;
}

inline void sort_segments(figure_list& a) {
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i + 1; j < a.size(); ++j)
            if (a[i].z1 > a[j].z1) std::swap(a[i], a[j]);
}

}  // namespace derovar::plain
