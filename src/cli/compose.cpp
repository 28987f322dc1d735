// derovar-cli compose: one picture from a stereo pair, shifted as by the track
// bars: an anaglyph for the given glasses by one of four methods, or the two
// pictures laid out for other screens. The pair comes from two pictures, one MPO
// file or one side-by-side picture.

#include "core/stereo/compose.h"
#include "cli/commands.h"
#include "cli/glasses_options.h"
#include "cli/named_files.h"
#include "cli/photo_pair.h"
#include "core/base/safe_file.h"
#include "core/files/pair_file.h"
#include "core/files/picture_file.h"

#include <optional>

namespace derovar::cli {

namespace {

// Any shift beyond a million pixels leaves the picture just as uncovered.
constexpr std::int64_t kMaxShift = 1000000;

Composition composition_from(const ParsedArgs& args) {
    // An MPO file holds the pair itself, shifted as asked, not one picture of it.
    if (is_mpo_name(args.value("output")))
        for (const char* picture_only : {"layout", "glasses", "swap", "method"})
            if (args.has(picture_only))
                throw UsageError(std::string("--") + picture_only +
                                 " makes one picture of the pair; an MPO output holds the pair itself");
    Composition c;
    c.glasses = glasses_from(args);
    if (const auto* method = chosen(args, "method", kMethods)) c.method = method->value;
    if (const auto* layout = chosen(args, "layout", kLayouts)) c.layout = layout->value;
    if (c.layout != Layout::Anaglyph)
        for (const char* anaglyph_only : {"glasses", "swap", "method"})
            if (args.has(anaglyph_only))
                throw UsageError(std::string("--") + anaglyph_only + " is for --layout anaglyph only, not '" +
                                 args.value("layout") + "'");
    if (args.has("shift")) {
        const auto [x, y] = args.integer_pair("shift", ',', -kMaxShift, kMaxShift);
        c.dx = static_cast<int>(x);
        c.dy = static_cast<int>(y);
    }
    return c;
}

// The pair's pixel rows wherever they come from; the rows point into the inputs
// held here. Plain BMP files are read in place, without a copy.
struct PairInput {
    PictureInput left, right;  // two pictures, or one side-by-side picture in `left`
    StereoPair decoded;        // the two pictures of an MPO file
    PixelRows left_rows, right_rows;
};

void open_pair(const ParsedArgs& args, PairInput& in) {
    const std::vector<std::string>& files = args.positional;
    if (args.has("sbs")) {
        refuse_sbs_with_files(args);
        const std::string& path = args.value("sbs");
        in.left = on_file(path, [&] { return open_picture(path); });
        std::tie(in.left_rows, in.right_rows) = on_file(path, [&] { return side_by_side_halves(in.left.rows()); });
    } else if (files.size() == 2) {
        in.left = on_file(files[0], [&] { return open_picture(files[0]); });
        in.right = on_file(files[1], [&] { return open_picture(files[1]); });
        in.left_rows = in.left.rows();
        in.right_rows = in.right.rows();
    } else if (files.size() == 1) {
        in.decoded = on_file(files[0], [&] {
            const FileBytes bytes = map_file(files[0]);
            return decode_mpo(bytes.data(), bytes.size());
        });
        in.left_rows = rows_of(in.decoded.left);
        in.right_rows = rows_of(in.decoded.right);
    } else {
        throw UsageError("wants LEFT RIGHT, one MPO file, or --sbs PICTURE");
    }
}

// The MPO file of the pair as the composition frames it: two pictures of the
// right picture's size, the right one moved by the shift. A pair of one size
// without a shift is written straight from its rows.
Bytes framed_mpo(const PixelRows& left, const PixelRows& right, const Composition& c) {
    if (c.dx == 0 && c.dy == 0 && left.width == right.width && left.height == right.height)
        return encode_mpo(left, right);
    Composition sbs = c;
    sbs.layout = Layout::SideBySide;
    const Raster framed = compose(left, right, sbs);
    const auto [l, r] = side_by_side_halves(rows_of(framed));
    return encode_mpo(l, r);
}

void run_compose(const ParsedArgs& args, std::ostream& out) {
    Composition c = composition_from(args);
    const std::string& output = args.value("output");
    // Even where the input is read before the output replaces it, an input given as
    // the output is a slip that loses it: refused alike for every command.
    refuse_inputs_as_outputs({{"-o", output}}, pair_input_files(args));
    PairInput in;
    open_pair(args, in);
    // Aligned first, the suggested shift added to any shift asked for; the line of
    // its figures is printed unless the picture itself goes to standard output.
    AlignedPair a;
    if (args.has("align")) {
        a = aligned({raster_of(in.left_rows), raster_of(in.right_rows)});
        in.left_rows = rows_of(a.pair.left);
        in.right_rows = rows_of(a.pair.right);
        c.dx += a.alignment.shift;
        if (!is_standard_output(output)) out << alignment_line(a.alignment) << "\n";
    }
    if (is_mpo_name(output)) {
        const Bytes file = on_file(output, [&] { return framed_mpo(in.left_rows, in.right_rows, c); });
        write_output_file(output, file.data(), file.size(), out);
        return;
    }
    // A layout side by side doubles the picture: beyond the largest picture the
    // program holds, it is refused before anything is made, as the readers would
    // refuse the file.
    const PictureSize size = composed_size(c.layout, {in.right_rows.width, in.right_rows.height});
    if (picture_too_large(size.width, size.height))
        throw Error(output + ": " + errors::picture_too_large(size.width, size.height));
    // A BMP is made row by row straight into the file's bytes; the other formats'
    // writers take a whole picture.
    if (picture_format_for(output) == PictureFormat::Bmp) {
        const RawBytes file = compose_bmp24(in.left_rows, in.right_rows, c);
        write_output_file(output, file.data(), file.size(), out);
    } else {
        write_picture_file(output, compose(in.left_rows, in.right_rows, c), out);
    }
}

}  // namespace

Command compose_command() {
    std::vector<OptionSpec> options{
        output_option("OUT",
                      "the picture to write; its format follows the extension (.png, .jpg, .tif, .webp; .mpo writes "
                      "the pair itself), BMP otherwise; - writes a BMP to standard output"),
        {"shift", "DX,DY",
         "move the right picture DX columns right and DY rows down, each -1000000..1000000 (default 0,0)"},
        sbs_option(),
        {"align", "",
         "align the pair first, as align does, and add its suggested shift to --shift; prints align's line "
         "(unless -o -)"},
        {"layout", "LAYOUT",
         "anaglyph (default), sbs (left | right), cross (right | left), over-under, half-sbs (each squeezed to "
         "half width), rows or columns (left on even rows or columns)"},
        {"method", "METHOD", "how the anaglyph is made: " + listed(names_of(kMethods)) + " (default colour)"},
    };
    for (OptionSpec& o : glasses_options()) options.push_back(std::move(o));
    return {"compose",
            "One picture from a stereo pair, shifted as by the track bars: the anaglyph for the glasses\n"
            "(colour takes each channel from the eye whose filter passes it, grey gives each eye its\n"
            "luminance, half-colour only the single-channel eye, dubois is the least-squares anaglyph),\n"
            "or the two pictures laid out for other screens, or the pair as an MPO file (-o PAIR.mpo).\n"
            "The pair is LEFT and RIGHT, the pair of one MPO file (LEFT alone), or the halves of a\n"
            "side-by-side picture (--sbs).",
            {{"LEFT", "the left eye's picture, or an MPO file holding the pair", true},
             {"RIGHT", "the right eye's picture", true}},
            std::move(options),
            "derovar-cli compose /tmp/demo/left.bmp /tmp/demo/right.bmp -o /tmp/ana.png --shift 3,0 --method dubois",
            &run_compose};
}

}  // namespace derovar::cli
