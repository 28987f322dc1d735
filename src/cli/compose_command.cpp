// derovar-cli compose: the anaglyph of a stereo pair, as the shift track bars make it.
#include "cli/picture_commands.h"
#include "core/files/picture_file.h"
#include "core/base/errors.h"
#include "core/stereo/recompose.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace derovar::cli {

namespace {
// Printed for a wrong count of inputs, a missing output and an argument that fits nowhere; a bad
// shift gets its own message instead.
const char* kComposeUsage = "usage: derovar-cli compose LEFT RIGHT -o OUT [--shift DX,DY]\n";

// "DX,DY" as two integers, each within +-1000000 (any larger shift leaves the
// picture uncovered all the same).
bool parse_shift(const std::string& text, int& dx, int& dy) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto number = [](const std::string& s, int& out) {
        if (s.empty()) return false;
        char* end = nullptr;
        // strtol stops at the first character that cannot belong to the number, so with "3,4,5"
        // the second part "4,5" leaves ",5" at end and is refused. A number too large for long
        // comes back as LONG_MIN or LONG_MAX, which the range check refuses.
        const long v = std::strtol(s.c_str(), &end, 10);
        if (*end != '\0' || v < -1000000 || v > 1000000) return false;
        out = static_cast<int>(v);
        return true;
    };
    // The left side runs first, so "5,x" sets dx and still returns false; the caller must not go
    // on with the values then.
    return number(text.substr(0, comma), dx) && number(text.substr(comma + 1), dy);
}
}  // namespace

// The loop starts at argv[0], so the caller passes only what follows the subcommand's name. A
// repeated option replaces the earlier value.
int compose_command(int argc, char** argv) {
    std::string inputs[2];
    int n_inputs = 0;
    std::string out;
    int dx = 0, dy = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-o" || a == "--output") && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--shift" && i + 1 < argc) {
            if (!parse_shift(argv[++i], dx, dy)) {
                // The call above has already moved i on to the value, so argv[i] is the refused
                // text.
                std::fprintf(stderr, "derovar-cli compose: --shift wants DX,DY, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && n_inputs < 2) {
            inputs[n_inputs++] = a;
        } else {
            std::fputs(kComposeUsage, stderr);
            return 2;
        }
    }
    if (n_inputs != 2 || out.empty()) {
        std::fputs(kComposeUsage, stderr);
        return 2;
    }
    try {
        const Raster left = read_picture(inputs[0]);
        const Raster right = read_picture(inputs[1]);
        write_bmp(out, recompose(left, right, dx, dy));
    } catch (const Error& e) {
        std::fprintf(stderr, "derovar-cli compose: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace derovar::cli
