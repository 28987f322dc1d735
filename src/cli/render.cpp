// derovar-cli render: the whole render of a scene, as "create picture" does it,
// written as five 24-bit BMP files.

#include "core/stereo/render.h"
#include "cli/commands.h"
#include "cli/glasses_options.h"
#include "cli/named_files.h"
#include "core/base/errors.h"
#include "core/base/windowless_app.h"
#include "core/files/picture_file.h"
#include "core/files/scene_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace derovar::cli {

namespace {

// Labels need the platform's fonts; no window is ever shown.
void ensure_font_system() { ensure_windowless_application("derovar-cli"); }

// The folder and any missing folders above it; an empty name is the current folder.
// A name taken by a file, here or on the way, is named as the reason.
void make_folder(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) return;
    const std::string problem = errors::folder_problem(dir);
    if (problem == dir + " is not a folder") throw Error(dir + ": not a folder");
    throw Error(dir + ": " + (problem.empty() ? errors::from_errno(ec.value(), dir) : problem));
}

struct Background {
    std::string_view name;
    bool black;
};
constexpr Background kBackgrounds[] = {{"black", true}, {"white", false}};

void run_render(const ParsedArgs& args, std::ostream&) {
    RenderOptions o;
    refuse_together(args, "perspective", "perspective-pens", "it is --perspective-pens 1");
    o.viewer = geometry_from(args);
    if (args.has("perspective")) o.viewer.perspective = true;
    o.depth_coded = !args.has("plain");
    if (const Background* b = chosen(args, "background", kBackgrounds)) o.black_background = b->black;
    if (args.has("dpi")) o.ppi = static_cast<double>(args.integer("dpi", 1, 100000));
    o.glasses = glasses_from(args);

    const std::string& scene = args.positional[0];
    const std::filesystem::path folder(args.value("out"));
    const char* const names[] = {"anaglyph.bmp", "left.bmp", "right.bmp", "flat.bmp", "depth.bmp"};
    std::vector<NamedOutput> outputs;
    for (const char* name : names) outputs.push_back({"--out", (folder / name).string()});
    std::vector<std::string> inputs{scene};
    if (args.has("users")) inputs.push_back(args.value("users"));
    refuse_inputs_as_outputs(outputs, inputs);

    a_pole_s objects;
    on_file(scene, [&] { load_objects(objects, scene); });
    // A folder that cannot be made fails before the render, not after it.
    make_folder(args.value("out"));
    ensure_font_system();
    RenderProgress quiet;
    // A failing plain render names the row of the scene that failed.
    RenderResult r = on_file(scene, [&] { return render_scene(objects, o, quiet); });

    // The five pictures are one result: each is written out beside its name, and
    // they take their names only when all are complete, so that a failure (a full
    // disk) leaves the earlier five as they were.
    Raster* pictures[] = {&r.anaglyph, &r.left, &r.right, &r.flat, &r.depth_map};
    std::vector<PendingFile> files;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string& path = outputs[i].path;
        files.push_back(on_file(path, [&] { return PendingFile(path, encode_bmp24(*pictures[i])); }));
        // Written out: the picture is not needed any more.
        *pictures[i] = Raster();
    }
    std::size_t failed = 0;
    try {
        commit_together(files, &failed);
    } catch (const Error&) {
        on_file(files[failed].path(), [] { throw; });
    }
}

}  // namespace

Command render_command() {
    std::vector<OptionSpec> options = geometry_options(true);
    options.push_back({.name = "out",
                       .value_name = "DIR",
                       .help = "folder for anaglyph.bmp, left.bmp, right.bmp, flat.bmp, depth.bmp, made if missing",
                       .required = true});
    options.push_back({"plain", "", "draw in plain black instead of with depth codes"});
    options.push_back({"perspective", "", "thin the pens of distant figures (same as --perspective-pens 1)"});
    options.push_back({"background", "black|white", "background of the pictures (default white)"});
    options.push_back({"dpi", "N", "screen pixels per inch, for the height of labels, 1 to 100000 (default 96)"});
    for (OptionSpec& o : glasses_options()) options.push_back(std::move(o));
    return {"render",
            "Renders a scene as the window's \"create picture\" does and writes the anaglyph, the\n"
            "left, right and flat pictures and the depth map (each pixel's value its depth code) as\n"
            "24-bit BMP files.",
            {{"SCENE.obj_i", "the scene file"}},
            options,
            "derovar-cli render data/default.obj_i --out /tmp/demo --eye 6 --screen 60 --ppcm 38 --size 800x600",
            &run_render};
}

}  // namespace derovar::cli
