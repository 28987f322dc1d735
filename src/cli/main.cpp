// derovar-cli: the renderer and the picture tools without a window.
#include "cli/picture_commands.h"

#include <cstdio>
#include <cstring>

namespace {
void usage(std::FILE* out) {
    std::fputs("usage: derovar-cli <command> [options]\n"
               "  compose LEFT RIGHT -o OUT [--shift DX,DY]\n"
               "  split ANAGLYPH --left L --right R [-o RECOMPOSED]\n",
               out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "compose") == 0) return derovar::cli::compose_command(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "split") == 0) return derovar::cli::split_command(argc - 2, argv + 2);
    usage(stderr);
    return 2;
}
