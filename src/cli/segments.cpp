// derovar-cli segments: the depth-sorted pieces that the depth-coded drawing
// would paint for a scene, one per line, nearest first.

#include "cli/commands.h"
#include "cli/named_files.h"
#include "core/files/scene_file.h"
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"
#include "core/stereo/geometry.h"

namespace derovar::cli {

namespace {

void run_segments(const ParsedArgs& args, std::ostream& out) {
    // The geometry is worked out before the scene is read, so a mistake in the viewing options is
    // reported without the scene file being touched. From here on only its view distance is used.
    const StereoGeometry g = make_geometry(geometry_from(args));
    const std::string& scene = args.positional[0];
    a_pole_s objects;
    on_file(scene, [&] { load_objects(objects, scene); });
    figure_list segments = build_segments(assemble_figures(objects), g.view_distance);
    sort_segments(segments);

    std::string line;
    for (const r_figure& s : segments) {
        line.clear();
        // The fields are listed in the order the help text promises, and a script that reads the
        // lines depends on it. The braces also need them all to share one type, or the loop would
        // not compile.
        for (const std::int16_t v : {s.kind, s.x1, s.x2, s.x3, s.y1, s.y2, s.y3, s.z1, s.z2, s.z3}) {
            // Empty means the first value, so no line starts with a space.
            if (!line.empty()) line += ' ';
            line += std::to_string(v);
        }
        line += '\n';
        out << line;
    }
}

}  // namespace

Command segments_command() {
    return {"segments",
            "Prints the depth-sorted segments of a scene (points, one-unit line slices, labels) as\n"
            "'kind x1 x2 x3 y1 y2 y3 z1 z2 z3', one per line, ascending by depth z1.",
            {{"SCENE.obj_i", "the scene file"}},
            geometry_options(false),
            "derovar-cli segments data/default.obj_i --users data/users.set --user 0 --ppcm 38 --size 345x283",
            &run_segments};
}

}  // namespace derovar::cli
