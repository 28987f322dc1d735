// derovar-cli split: an anaglyph into its grey left and right pictures, as the
// anaglyph load of the window does it, and optionally their recomposition.

#include "core/stereo/split.h"
#include "cli/commands.h"
#include "cli/glasses_options.h"
#include "cli/named_files.h"
#include "core/stereo/compose.h"

namespace derovar::cli {

namespace {

void run_split(const ParsedArgs& args, std::ostream& out) {
    const WornGlasses glasses = glasses_from(args);
    std::vector<NamedOutput> outputs{{"--left", args.value("left")}, {"--right", args.value("right")}};
    if (args.has("output")) outputs.push_back({"-o", args.value("output")});
    refuse_inputs_as_outputs(outputs, {args.positional[0]});
    // Each picture is written, and let go when nothing more needs it, before the next
    // is made: beside the anaglyph only one grey picture and one file's bytes are held
    // at a time (two grey pictures for the recomposition).
    Raster anaglyph = read_picture_file(args.positional[0]);
    Raster left = split_eye(anaglyph, Eye::Left, glasses);
    write_picture_file(args.value("left"), left, out);
    if (!args.has("output")) left = Raster();
    const Raster right = split_eye(anaglyph, Eye::Right, glasses);
    anaglyph = Raster();
    write_picture_file(args.value("right"), right, out);
    if (args.has("output")) write_picture_file(args.value("output"), compose(left, right, {.glasses = glasses}), out);
}

}  // namespace

Command split_command() {
    std::vector<OptionSpec> options{
        {.name = "left",
         .value_name = "L",
         .help = "the left eye's grey picture to write (format by extension, BMP otherwise; - for standard output)",
         .required = true},
        {.name = "right",
         .value_name = "R",
         .help = "the right eye's grey picture to write (format by extension, BMP otherwise; - for standard output)",
         .required = true},
        output_option("RECOMPOSED", "also write the anaglyph recomposed from the two grey pictures", false)};
    for (OptionSpec& o : glasses_options()) options.push_back(std::move(o));
    return {"split",
            "An anaglyph into its grey left and right pictures (each eye's channels as grey, their mean\n"
            "rounded down), and optionally their recomposition.",
            {{"ANAGLYPH", "the anaglyph to split"}},
            std::move(options),
            "derovar-cli split /tmp/ana.bmp --left /tmp/l.bmp --right /tmp/r.bmp -o /tmp/again.bmp",
            &run_split};
}

}  // namespace derovar::cli
