// derovar-cli render: the whole render of a scene, as "create picture" does it,
// written as five 24-bit BMP files.

#include "cli/commands.h"
#include "core/base/file_path.h"
#include "core/files/picture_file.h"
#include "core/base/errors.h"
#include "core/stereo/render.h"
#include "core/files/scene_file.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <memory>

namespace derovar::cli {

namespace {

// Labels need the platform's fonts; no window is ever shown.
void ensure_font_system() {
    if (QGuiApplication::instance() != nullptr) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "derovar-cli";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

void write_picture(const Raster& picture, const QString& path) { write_bmp(native_path(path), picture); }

int run_render(const ParsedArgs& args, std::ostream& out) {
    if (args.positional.size() != 1) throw UsageError("needs exactly one scene file");
    if (!args.has("out")) throw UsageError("missing --out");
    RenderOptions o;
    o.viewer = geometry_from(args, true);
    if (args.has("perspective")) o.viewer.perspective = true;
    o.depth_coded = !args.has("plain");
    if (args.has("background")) {
        const std::string& b = args.value("background");
        if (b != "black" && b != "white") throw UsageError("--background wants black or white, got '" + b + "'");
        o.black_background = b == "black";
    }
    if (args.has("dpi")) o.ppi = static_cast<double>(parse_integer(args.value("dpi"), 1, 100000));

    a_pole_s objects;
    try {
        load_objects(objects, args.positional[0]);
    } catch (const Error& e) {
        throw Error(args.positional[0] + ": " + e.what());
    }
    ensure_font_system();
    RenderProgress quiet;
    const RenderResult r = render_scene(objects, o, quiet);

    const QDir dir(QString::fromStdString(args.value("out")));
    if (!dir.exists() && !QDir().mkpath(dir.path())) throw Error(errors::cannot_create_file(dir.path().toStdString()));
    write_picture(r.anaglyph, dir.filePath(QStringLiteral("anaglyph.bmp")));
    write_picture(r.left, dir.filePath(QStringLiteral("left.bmp")));
    write_picture(r.right, dir.filePath(QStringLiteral("right.bmp")));
    write_picture(r.flat, dir.filePath(QStringLiteral("flat.bmp")));
    write_picture(r.depth_map, dir.filePath(QStringLiteral("depth.bmp")));
    return out ? 0 : 1;
}

}  // namespace

Command render_command() {
    std::vector<OptionSpec> options = geometry_options();
    options.push_back({"out", "DIR", "folder for anaglyph.bmp, left.bmp, right.bmp, flat.bmp, depth.bmp"});
    options.push_back({"plain", "", "draw in plain black instead of with depth codes"});
    options.push_back({"perspective", "", "thin the pens of distant figures (same as --perspective-pens 1)"});
    options.push_back({"background", "black|white", "background of the pictures (default white)"});
    options.push_back({"dpi", "N", "screen pixels per inch, for the height of labels (default 96)"});
    return {"render", "SCENE.obj_i",
            "Renders a scene as the window's \"create picture\" does and writes the anaglyph, the\n"
            "left, right and flat pictures and the depth map (each pixel's value its depth code) as\n"
            "24-bit BMP files.",
            options, &run_render};
}

}  // namespace derovar::cli
