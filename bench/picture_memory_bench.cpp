// The memory that reading a picture file costs, for files that announce far more
// pixels than their bytes could hold or that the libraries decode wide: each is
// read in a child process of its own, whose peak resident memory above what it
// started with is reported (peak_mb) beside the bound (bound_mb):
//
//   the file's bytes + the picture (4 bytes a pixel) + two pictures' worth of the
//   reader's own buffers (8 bytes a pixel: a 16-bit PNG as Qt decodes it, a
//   progressive JPEG's coefficients) + 16 MB for the libraries' fixed buffers and
//   the code they load on first use
//
// A run beyond the bound is reported as an error. A file that cannot be what it
// announces (too few bytes for its blocks) is refused before anything is allocated.
#include "core/files/jpeg_file.h"
#include "core/files/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

using namespace derovar;

namespace {

struct HostileFile {
    Bytes bytes;
    long long pixels;  // as announced
};

void put_le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// An 8-bit RLE BMP of 8192 x 8192 whose data is one end-of-picture code: 1,080 bytes.
HostileFile rle8_bmp() {
    constexpr int kSide = 8192;
    Bytes b{'B', 'M'};
    const std::uint32_t offset = 14 + 40 + 1024;
    put_le32(b, offset + 2);
    put_le32(b, 0);
    put_le32(b, offset);
    for (const std::uint32_t v : {40u, static_cast<std::uint32_t>(kSide), static_cast<std::uint32_t>(kSide)})
        put_le32(b, v);
    put_le16(b, 1);
    put_le16(b, 8);
    for (const std::uint32_t v : {1u, 2u, 2835u, 2835u, 256u, 0u}) put_le32(b, v);
    for (int i = 0; i < 256; ++i)
        for (const int c : {i, i, i, 0}) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    b.push_back(1);
    return {b, static_cast<long long>(kSide) * kSide};
}

// A white 16-bit PNG of 8192 x 8192 at the strongest compression: about 400 KB.
HostileFile png16() {
    constexpr int kSide = 8192;
    QImage image(kSide, kSide, QImage::Format_RGBX64);
    image.fill(Qt::white);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);  // Qt's strongest PNG compression
    writer.write(image);
    return {Bytes(data.begin(), data.end()), static_cast<long long>(kSide) * kSide};
}

// A JPEG whose frame announces 8000 x 8000 pixels, cut after its first scan header:
// a small picture's file with its size changed, about 600 bytes.
HostileFile claiming_jpeg() {
    Raster small(16, 16, 0x808080);
    Bytes b = encode_jpeg(rows_of(small), 90);
    for (std::size_t i = 2; i + 4 < b.size();) {
        const std::uint8_t marker = b[i + 1];
        const std::size_t length = static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3];
        if (marker == 0xC0) {
            for (const std::size_t at : {i + 5, i + 7}) {
                b[at] = 8000 >> 8;
                b[at + 1] = 8000 & 0xFF;
            }
        }
        if (marker == 0xDA) {
            b.resize(i + 2 + length + 4);
            break;
        }
        i += 2 + length;
    }
    return {b, 8000LL * 8000};
}

const std::map<std::string, std::function<HostileFile()>>& files() {
    static const std::map<std::string, std::function<HostileFile()>> all{
        {"rle8_bmp_8192x8192_in_1080_bytes", rle8_bmp},
        {"png16_8192x8192_compressed", png16},
        {"jpeg_claiming_8000x8000_cut_short", claiming_jpeg},
    };
    return all;
}

// The process's resident memory now and at its peak, in kB, from /proc.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Reads `bytes` in a child process; its peak resident memory above its start, in MB.
double peak_of_read(const Bytes& bytes, bool& refused) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        // The peak starts again from what the child holds now.
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long start = status_kb("VmRSS:");
        double result[2] = {0, 0};
        try {
            const Raster r = decode_picture(bytes);
            benchmark::DoNotOptimize(r.words().data());
        } catch (const std::exception&) {
            result[1] = 1;
        }
        result[0] = static_cast<double>(status_kb("VmHWM:") - start) / 1024.0;
        if (::write(p[1], result, sizeof result) != static_cast<ssize_t>(sizeof result)) ::_exit(2);
        ::_exit(0);
    }
    ::close(p[1]);
    double result[2] = {-1, 0};
    if (::read(p[0], result, sizeof result) != static_cast<ssize_t>(sizeof result)) result[0] = -1;
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    refused = result[1] != 0;
    return result[0];
}

void BM_ReadHostileFile(benchmark::State& state, const std::string& name) {
    static std::map<std::string, HostileFile> made;
    if (made.count(name) == 0) made[name] = files().at(name)();
    const HostileFile& file = made.at(name);
    double peak = 0;
    bool refused = false;
    for (auto _ : state) peak = peak_of_read(file.bytes, refused);
    const double bound =
        (static_cast<double>(file.bytes.size()) + 12.0 * static_cast<double>(file.pixels)) / 1048576.0 + 16.0;
    state.counters["file_kb"] = static_cast<double>(file.bytes.size()) / 1024.0;
    state.counters["peak_mb"] = peak;
    state.counters["bound_mb"] = bound;
    state.counters["refused"] = refused ? 1 : 0;
    if (peak < 0) state.SkipWithError("the child process reported nothing");
    if (peak > bound) {
        std::fprintf(stderr, "%s: peak %.1f MB, bound %.1f MB\n", name.c_str(), peak, bound);
        state.SkipWithError("peak memory beyond the bound");
    }
}

const bool registered = [] {
    for (const auto& [name, make] : files())
        benchmark::RegisterBenchmark(name.c_str(), BM_ReadHostileFile, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    return true;
}();

}  // namespace
