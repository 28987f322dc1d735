// derovar-cli: the renderer and the picture tools without a window.
#include <cstdio>
#include <cstring>

namespace {
void usage(std::FILE* out) {
    std::fputs("usage: derovar-cli <command> [options]\n"
               "Commands join as they are built; none yet.\n",
               out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    usage(stderr);
    return 2;
}
