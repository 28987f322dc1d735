// derovar-cli split: an anaglyph into its grey left and right pictures, as the
// anaglyph load of the window does it, and optionally their recomposition.
#include "cli/picture_commands.h"
#include "core/files/picture_file.h"
#include "core/base/errors.h"
#include "core/stereo/recompose.h"

#include <cstdio>
#include <string>

namespace derovar::cli {

// Reads all arguments before touching a file. A repeated option replaces its earlier value, while
// a second positional argument is refused because input is already filled.
int split_command(int argc, char** argv) {
    static const char* usage = "usage: derovar-cli split ANAGLYPH --left L --right R [-o RECOMPOSED]\n";
    std::string input, left, right, out;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option in last place has no value, fails this test and falls through to the usage
        // branch. Otherwise the next argument is taken whatever it looks like: in "--left --right"
        // the left picture is named "--right".
        if (a == "--left" && i + 1 < argc) {
            left = argv[++i];
        } else if (a == "--right" && i + 1 < argc) {
            right = argv[++i];
        } else if ((a == "-o" || a == "--output") && i + 1 < argc) {
            out = argv[++i];
        } else if (!a.empty() && a[0] != '-' && input.empty()) {
            input = a;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // An empty value, as in --left "", counts the same as a missing option.
    if (input.empty() || left.empty() || right.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        const Raster anaglyph = read_picture(input);
        const Raster l = split_eye(anaglyph, Eye::Left);
        const Raster r = split_eye(anaglyph, Eye::Right);
        write_bmp(left, l);
        write_bmp(right, r);
        // The recomposition uses the two grey pictures in memory, not the files just written.
        if (!out.empty()) write_bmp(out, recompose(l, r, 0, 0));
    } catch (const Error& e) {
        std::fprintf(stderr, "derovar-cli split: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace derovar::cli
