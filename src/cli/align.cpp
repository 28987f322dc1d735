// derovar-cli align: a handheld stereo pair brought onto common rows, each picture
// moved by half of the correction and both cut to the rectangle they share.

#include "cli/commands.h"
#include "cli/named_files.h"
#include "cli/photo_pair.h"

namespace derovar::cli {

namespace {

void run_align(const ParsedArgs& args, std::ostream& out) {
    const std::vector<NamedOutput> outputs{{"--left", args.value("left")}, {"--right", args.value("right")}};
    // Standard output carries the line of the figures.
    for (const NamedOutput& o : outputs)
        if (is_standard_output(o.path))
            throw UsageError(o.option + " - would mix the picture with the line align prints on standard output");
    refuse_inputs_as_outputs(outputs, pair_input_files(args));
    // A pair that does not match is refused before anything is written.
    const AlignedPair a = aligned(read_pair(args));
    write_picture_file(outputs[0].path, a.pair.left, out);
    write_picture_file(outputs[1].path, a.pair.right, out);
    out << alignment_line(a.alignment) << "\n";
}

}  // namespace

Command align_command() {
    return {"align",
            "A stereo pair brought onto common rows: the vertical offset, rotation and scale of the right\n"
            "picture against the left one are found from matched features with a robust fit, half of\n"
            "the correction goes to each picture, and both are cut to the largest rectangle they share.\n"
            "Prints vertical=PX rotation=DEG scale=FACTOR residual=PX matches=N shift=PX: the rows the\n"
            "right picture was moved down, the degrees it was turned clockwise and the factor it was\n"
            "scaled by against the left one, the root mean square row difference of the matches kept\n"
            "(after alignment), their number, and the horizontal shift (columns to move the right\n"
            "picture right, as compose --shift) that puts the nearest part of the scene at the screen.\n"
            "A pair whose pictures do not match is refused (exit 1) and nothing is written.",
            pair_arguments(),
            {{.name = "left",
              .value_name = "L_OUT",
              .help = "the aligned left picture to write (format by extension, BMP otherwise)",
              .required = true},
             {.name = "right",
              .value_name = "R_OUT",
              .help = "the aligned right picture to write (format by extension, BMP otherwise)",
              .required = true},
             sbs_option()},
            "derovar-cli align left.jpg right.jpg --left /tmp/l.png --right /tmp/r.png",
            &run_align};
}

}  // namespace derovar::cli
