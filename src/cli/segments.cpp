// derovar-cli segments: the depth-sorted pieces that the depth-coded drawing
// would paint for a scene, one per line, nearest first.

#include "cli/commands.h"
#include "core/stereo/depth_order.h"
#include "core/base/errors.h"
#include "core/stereo/figures.h"
#include "core/stereo/geometry.h"
#include "core/files/scene_file.h"

namespace derovar::cli {

namespace {

int run_segments(const ParsedArgs& args, std::ostream& out) {
    if (args.positional.size() != 1) throw UsageError("needs exactly one scene file");
    const ViewerInputs inputs = geometry_from(args, false);
    const StereoGeometry g = make_geometry(inputs);

    a_pole_s objects;
    try {
        load_objects(objects, args.positional[0]);
    } catch (const Error& e) {
        throw Error(args.positional[0] + ": " + e.what());
    }
    figure_list segments = build_segments(assemble_figures(objects), g.view_distance);
    sort_segments(segments);

    std::string line;
    for (const r_figure& s : segments) {
        line.clear();
        for (const std::int16_t v : {s.kind, s.x1, s.x2, s.x3, s.y1, s.y2, s.y3, s.z1, s.z2, s.z3}) {
            if (!line.empty()) line += ' ';
            line += std::to_string(v);
        }
        line += '\n';
        out << line;
    }
    return out ? 0 : 1;
}

}  // namespace

Command segments_command() {
    return {"segments", "SCENE.obj_i",
            "Prints the depth-sorted segments of a scene (points, one-unit line slices, labels) as\n"
            "'kind x1 x2 x3 y1 y2 y3 z1 z2 z3', one per line, ascending by depth z1.",
            geometry_options(), &run_segments};
}

}  // namespace derovar::cli
