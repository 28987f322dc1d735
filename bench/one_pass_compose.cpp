// The least a composition of a stereo pair can cost end to end: a minimal
// one-pass program that the command-line composition is timed against.
//   one_pass_compose [--mapped] LEFT.bmp RIGHT.bmp OUT.bmp
// Both inputs must be bottom-up 24-bit BMP files of one size with the usual
// 54-byte headers. It reads both whole, writes the red/cyan anaglyph (red from the
// left picture, green and blue from the right one) into one output buffer,
// writes it to a temporary file beside OUT, syncs it and renames it over OUT:
// the same reads, write, fsync and rename as a careful save, and nothing else.
// With --mapped the inputs are mapped in place of read, and the output buffer is
// a fresh mapping with huge pages advised: the fewest page faults and copies a
// one-pass program can get, the floor for a composition from mapped inputs.
// No checks beyond what keeps it from reading out of bounds; not a tool.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned char* read_whole(const char* path, std::size_t& size) {
    const int fd = ::open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) std::exit(1);
    size = static_cast<std::size_t>(st.st_size);
    auto* data = static_cast<unsigned char*>(std::malloc(size));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n <= 0) std::exit(1);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return data;
}

unsigned char* map_whole(const char* path, std::size_t& size) {
    const int fd = ::open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) std::exit(1);
    size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) std::exit(1);
    ::close(fd);
    return static_cast<unsigned char*>(p);
}

unsigned char* fresh(std::size_t size, bool mapped) {
    if (!mapped) return static_cast<unsigned char*>(std::malloc(size));
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::exit(1);
    ::madvise(p, size, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(p);
}

}  // namespace

int main(int argc, char** argv) {
    const bool mapped = argc == 5 && std::strcmp(argv[1], "--mapped") == 0;
    if (argc != 4 + (mapped ? 1 : 0)) {
        std::fprintf(stderr, "usage: one_pass_compose [--mapped] LEFT.bmp RIGHT.bmp OUT.bmp\n");
        return 2;
    }
    argv += mapped ? 1 : 0;
    std::size_t ls = 0, rs = 0;
    unsigned char* l = mapped ? map_whole(argv[1], ls) : read_whole(argv[1], ls);
    unsigned char* r = mapped ? map_whole(argv[2], rs) : read_whole(argv[2], rs);
    if (ls != rs || ls < 54 || l[28] != 24 || r[28] != 24 || std::memcmp(l + 18, r + 18, 8) != 0) return 1;
    unsigned char* out = fresh(ls, mapped);
    std::memcpy(out, l, 54);
    // Pixels are stored blue, green, red; row padding is copied along with them.
    for (std::size_t i = 54; i + 2 < ls; i += 3) {
        out[i] = r[i];
        out[i + 1] = r[i + 1];
        out[i + 2] = l[i + 2];
    }
    for (std::size_t i = ls - (ls - 54) % 3; i < ls; ++i) out[i] = 0;
    const std::string temporary = std::string(argv[3]) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    std::size_t done = 0;
    while (done < ls) {
        const ssize_t n = ::write(fd, out + done, ls - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), argv[3]) != 0) return 1;
    return 0;
}
