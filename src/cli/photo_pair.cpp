#include "cli/photo_pair.h"

#include "cli/named_files.h"
#include "core/base/safe_file.h"

#include <cstdio>

namespace derovar::cli {

std::vector<ArgumentSpec> pair_arguments() {
    return {{"LEFT", "the left eye's picture, or an MPO file holding the pair", true},
            {"RIGHT", "the right eye's picture", true}};
}

OptionSpec sbs_option() {
    return {"sbs", "PICTURE", "take the pair from one side-by-side picture (left half | right half)"};
}

std::vector<std::string> pair_input_files(const ParsedArgs& args) {
    if (args.has("sbs")) return {args.value("sbs")};
    return args.positional;
}

void refuse_sbs_with_files(const ParsedArgs& args) {
    if (args.has("sbs") && !args.positional.empty())
        throw UsageError("--sbs PICTURE takes the place of LEFT and RIGHT, got " +
                         std::to_string(args.positional.size()) + " more");
}

StereoPair read_pair(const ParsedArgs& args) {
    const std::vector<std::string>& files = args.positional;
    if (args.has("sbs")) {
        refuse_sbs_with_files(args);
        const std::string& path = args.value("sbs");
        const Raster picture = read_picture_file(path);
        return on_file(path, [&] { return split_side_by_side(picture); });
    }
    if (files.size() == 2) return {read_picture_file(files[0]), read_picture_file(files[1])};
    if (files.size() == 1)
        return on_file(files[0], [&] {
            const FileBytes bytes = map_file(files[0]);
            return decode_mpo(bytes.data(), bytes.size());
        });
    throw UsageError("wants LEFT RIGHT, one MPO file, or --sbs PICTURE");
}

Raster raster_of(const PixelRows& rows) {
    Raster out(std::max(0, rows.width), std::max(0, rows.height));
    for (int y = 0; y < out.height(); ++y) {
        std::uint32_t* row = out.row(y);
        for (int x = 0; x < out.width(); ++x) row[x] = Raster::kOpaque | rows.value(x, y);
    }
    return out;
}

AlignedPair aligned(const StereoPair& pair) {
    AlignedPair out;
    out.alignment = find_alignment(pair.left, pair.right);
    out.pair = apply_alignment(pair.left, pair.right, out.alignment);
    return out;
}

std::string alignment_line(const PairAlignment& a) {
    char line[200];
    std::snprintf(line, sizeof line, "vertical=%.2f rotation=%.3f scale=%.5f residual=%.3f matches=%d shift=%d",
                  a.vertical, a.rotation, a.scale, a.residual, a.matches, a.shift);
    return line;
}

}  // namespace derovar::cli
