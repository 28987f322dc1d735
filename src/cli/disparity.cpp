// derovar-cli disparity: the left picture's disparity of a rectified stereo pair
// as a PFM file, and optionally the depth codes the 3D cursor reads.

#include "core/photo/disparity.h"
#include "cli/commands.h"
#include "cli/named_files.h"
#include "cli/photo_pair.h"
#include "core/files/pfm_file.h"

namespace derovar::cli {

namespace {

// Disparities beyond a million pixels belong to no picture the program holds.
constexpr std::int64_t kMaxDisparity = 1000000;

// The geometry options, needed only for --depth.
std::vector<OptionSpec> depth_geometry_options() {
    std::vector<OptionSpec> options = geometry_options(false);
    for (OptionSpec& o : options) {
        o.required = false;
        o.unless.clear();
        o.help += " (for --depth)";
    }
    // The depth map takes the pair's size, and only the eyes' and the screen's
    // distances make depth out of parallax: the other values mean nothing here.
    std::erase_if(options, [](const OptionSpec& o) {
        return o.name == "size" || o.name == "perspective-pens" || o.name == "vert" || o.name == "persp";
    });
    return options;
}

ViewerInputs depth_geometry(const ParsedArgs& args) {
    if (!args.has("ppcm") || !(args.has("users") || (args.has("eye") && args.has("screen"))))
        throw UsageError("--depth needs the viewing geometry: --ppcm N, and --eye CM --screen CM or --users FILE");
    return geometry_from(args);
}

void run_disparity(const ParsedArgs& args, std::ostream& out) {
    std::optional<ViewerInputs> viewer;
    if (args.has("depth")) viewer = depth_geometry(args);
    std::vector<NamedOutput> outputs{{"-o", args.value("output")}};
    if (args.has("depth")) outputs.push_back({"--depth", args.value("depth")});
    refuse_inputs_as_outputs(outputs, pair_input_files(args));
    std::optional<DisparityRange> given;
    if (args.has("range")) {
        const auto [lo, hi] = args.integer_pair("range", ',', -kMaxDisparity, kMaxDisparity);
        if (lo > hi) throw UsageError("--range wants MIN,MAX with MIN at most MAX, got '" + args.value("range") + "'");
        given = DisparityRange{static_cast<int>(lo), static_cast<int>(hi)};
    }
    const StereoPair pair = read_pair(args);
    const DisparityRange range = given ? *given : range_from_matches(rectified_matches(pair.left, pair.right));
    const PairDisparity d = compute_disparity(pair.left, pair.right, range);
    const std::string& output = args.value("output");
    const Bytes pfm = encode_pfm(d.left);
    write_output_file(output, pfm.data(), pfm.size(), out);
    if (viewer) {
        const Raster codes =
            depth_codes(d, eye_separation(*viewer), view_distance(*viewer), 0, 0, d.left.width, d.left.height);
        write_picture_file(args.value("depth"), codes, out);
    }
}

}  // namespace

Command disparity_command() {
    std::vector<OptionSpec> options{
        output_option("DISP.pfm",
                      "the left picture's disparity to write, as a PFM file (unknown pixels as infinity; - for "
                      "standard output)"),
        {"range", "MIN,MAX",
         "the disparities to search, in pixels, widened at the top to a multiple of 16 of them (default: from the "
         "pictures' matched features, widened)"},
        {"depth", "DEPTH.bmp",
         "also write the depth codes of the 3D cursor (z + D a pixel, white where unknown) for the viewing "
         "geometry below; the format follows the extension, but only BMP, PNG and TIFF keep the codes exactly"},
        sbs_option(),
    };
    for (OptionSpec& o : depth_geometry_options()) options.push_back(std::move(o));
    return {"disparity",
            "The left picture's disparity of a rectified stereo pair (align it first): the left pixel\n"
            "(x, y) of disparity d shows what the right picture shows at (x - d, y). Semi-global matching\n"
            "from both pictures with a left-right consistency check and an edge-aware refinement to a\n"
            "fraction of a pixel; unknown where the pictures give no consistent match nearby.\n"
            "--depth also writes the depth codes the 3D cursor uses, of both pictures, the nearer where\n"
            "they differ: parallax p gives z = p D / (e - p) (e, D the eye and screen distances in pixels).",
            pair_arguments(),
            std::move(options),
            "derovar-cli disparity left.png right.png -o /tmp/disp.pfm --depth /tmp/depth.bmp --eye 6 --screen 60 "
            "--ppcm 38",
            &run_disparity};
}

}  // namespace derovar::cli
