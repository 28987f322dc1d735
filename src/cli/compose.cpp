// derovar-cli compose: the anaglyph of a stereo pair, as the shift track bars make it.

#include "cli/commands.h"
#include "cli/named_files.h"
#include "core/stereo/recompose.h"

namespace derovar::cli {

namespace {

// Any shift beyond a million pixels leaves the picture just as uncovered.
constexpr std::int64_t kMaxShift = 1000000;

void run_compose(const ParsedArgs& args, std::ostream&) {
    int dx = 0, dy = 0;
    if (args.has("shift")) {
        const auto [x, y] = args.integer_pair("shift", ',', -kMaxShift, kMaxShift);
        dx = static_cast<int>(x);
        dy = static_cast<int>(y);
    }
    const Raster left = read_picture_file(args.positional[0]);
    const Raster right = read_picture_file(args.positional[1]);
    write_picture_file(args.value("output"), recompose(left, right, dx, dy));
}

}  // namespace

Command compose_command() {
    return {"compose",
            "The anaglyph of a stereo pair, shifted as by the track bars: red from the left picture,\n"
            "green and blue from the right one.",
            {{"LEFT", "the left eye's picture"}, {"RIGHT", "the right eye's picture"}},
            {{.name = "output",
              .value_name = "OUT",
              .help = "the anaglyph to write, as a 24-bit BMP",
              .short_name = 'o',
              .required = true},
             {"shift", "DX,DY",
              "move the right picture DX columns right and DY rows down, each -1000000..1000000 (default 0,0)"}},
            "derovar-cli compose /tmp/demo/left.bmp /tmp/demo/right.bmp -o /tmp/ana.bmp --shift 3,0",
            &run_compose};
}

}  // namespace derovar::cli
