// derovar-cli import and export: scenes from Wavefront OBJ models and back.

#include "cli/commands.h"
#include "cli/named_files.h"
#include "core/base/date_time.h"
#include "core/base/safe_file.h"
#include "core/files/obj_model.h"
#include "core/files/scene_file.h"
#include "core/stereo/obj_export.h"

#include <QDateTime>

namespace derovar::cli {

namespace {

// Wider than any view a scene's 16-bit coordinates can fill.
constexpr std::int64_t kMaxSize = 65535;

ImportOptions import_options(const ParsedArgs& args) {
    ImportOptions o;
    o.faces = args.has("faces");
    o.fit = !args.has("no-fit");
    for (const char* fitting : {"size", "depth"}) refuse_together(args, fitting, "no-fit", "it sets the fitting");
    if (args.has("size")) {
        const auto [w, h] = args.integer_pair("size", 'x', 1, kMaxSize);
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
    }
    if (args.has("depth")) {
        o.depth = static_cast<int>(args.integer("depth", 0, kMaxSize));
        o.depth_given = true;
    }
    if (args.has("scale")) {
        const long double s = args.real("scale");
        if (!(s > 0) || s > 1e300L)
            throw UsageError("--scale wants S (a real number above 0 up to 1e300), got '" + args.value("scale") + "'");
        o.scale = static_cast<double>(s);
    }
    if (args.has("offset")) {
        const std::vector<std::int64_t> xyz = args.integers("offset", ',', 3, -kMaxSize, kMaxSize);
        o.offset = {static_cast<double>(xyz[0]), static_cast<double>(xyz[1]), static_cast<double>(xyz[2])};
    }
    if (args.has("width")) o.pen = static_cast<int>(args.integer("width", 1, 32767));
    o.dashed = args.has("dashed");
    o.time = ole_date(QDateTime::currentDateTime());
    return o;
}

void run_import(const ParsedArgs& args, std::ostream& out) {
    const ImportOptions o = import_options(args);
    const std::string& model = args.positional[0];
    const std::string& scene = args.value("output");
    refuse_inputs_as_outputs({{"-o", scene}}, {model});
    const a_pole_s rows = on_file(model, [&] { return obj_to_scene(read_obj_file(model), o); });
    if (is_standard_output(scene)) {
        // The scene's records are all that goes to standard output.
        const Bytes bytes = scene_file_bytes(rows);
        write_output_file(scene, bytes.data(), bytes.size(), out);
        return;
    }
    on_file(scene, [&] { save_objects(rows, scene); });
    std::size_t points = 0;
    for (const r_object& r : rows) points += r.kind == kNamedPoint ? 1 : 0;
    out << scene << ": " << points << " points, " << rows.size() - points << " figures\n";
}

void run_export(const ParsedArgs& args, std::ostream& out) {
    const std::string& scene = args.positional[0];
    const std::string& model = args.value("output");
    refuse_inputs_as_outputs({{"-o", model}}, {scene});
    a_pole_s objects;
    on_file(scene, [&] { load_objects(objects, scene); });
    const std::string text = scene_to_obj(objects);
    write_output_file(model, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}

}  // namespace

Command import_command() {
    return {"import",
            "A scene from a Wavefront OBJ model: its vertices become named points, its polylines\n"
            "lines, its faces a wireframe (or filled triangles), fitted into the view and a depth\n"
            "around the screen. Vertices no element uses are left out.",
            {{"MODEL.obj", "the model to read"}},
            {output_option("SCENE.obj_i", "the scene file to write (- for standard output)"),
             {"faces", "", "faces as filled triangles (a fan from each face's first vertex) instead of their edges"},
             {"size", "WxH", "fit the model into this view, less a tenth on each side (default 345x283)"},
             {"depth", "N",
              "depth span of the fitted model, half in front of the screen (default: the model's own "
              "proportions, compressed to at most 228)"},
             {"scale", "S", "one factor for x, y and z instead of the fitted ones (default 1 with --no-fit)"},
             {"offset", "X,Y,Z",
              "where the model's centre goes (default the middle of the view at depth 0); with --no-fit, "
              "what is added to every point"},
             {"no-fit", "", "keep the model's coordinates: a vertex (X, Y, Z) is the point (X, -Y, -Z)"},
             {"width", "N", "width of the lines and size of the dots, 1 to 32767 (default 1)"},
             {"dashed", "", "dashed lines"}},
            "derovar-cli import model.obj -o model.obj_i --depth 300",
            &run_import};
}

Command export_command() {
    return {"export",
            "A scene as a Wavefront OBJ model: points become vertices (x, -y, -z, upright in 3D\n"
            "tools), dots p, lines l, filled triangles f, labels comments.",
            {{"SCENE.obj_i", "the scene file to read"}},
            {output_option("MODEL.obj", "the model to write (- for standard output)")},
            "derovar-cli export data/default.obj_i -o /tmp/demo.obj",
            &run_export};
}

}  // namespace derovar::cli
