// derovar-cli render: the whole render of a scene, as "create picture" does it,
// written as five 24-bit BMP files.

#include "core/stereo/render.h"
#include "cli/commands.h"
#include "cli/glasses_options.h"
#include "cli/named_files.h"
#include "core/base/errors.h"
#include "core/base/windowless_app.h"
#include "core/files/scene_file.h"

#include <QGuiApplication>

#include <filesystem>
#include <system_error>

namespace derovar::cli {

namespace {

QtMessageHandler qt_own_handler = nullptr;

// Qt's notes about the platform (no runtime folder, a font fallback) would land
// between the tool's own lines on stderr, where an error is one line; only what
// Qt itself calls critical gets through.
void pass_critical_only(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && qt_own_handler != nullptr) qt_own_handler(type, context, text);
}

// Labels need the platform's fonts; no window is ever shown.
void ensure_font_system() {
    if (QGuiApplication::instance() == nullptr) qt_own_handler = qInstallMessageHandler(&pass_critical_only);
    ensure_windowless_application("derovar-cli");
}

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
    a_pole_s objects;
    on_file(scene, [&] { load_objects(objects, scene); });
    // A folder that cannot be made fails before the render, not after it.
    const std::string& dir = args.value("out");
    make_folder(dir);
    ensure_font_system();
    RenderProgress quiet;
    const RenderResult r = render_scene(objects, o, quiet);

    const std::filesystem::path folder(dir);
    write_picture_file((folder / "anaglyph.bmp").string(), r.anaglyph);
    write_picture_file((folder / "left.bmp").string(), r.left);
    write_picture_file((folder / "right.bmp").string(), r.right);
    write_picture_file((folder / "flat.bmp").string(), r.flat);
    write_picture_file((folder / "depth.bmp").string(), r.depth_map);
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
