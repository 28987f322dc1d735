// PNG and TIFF files of a camera's size (4000 x 3000, see camera_pictures.h: /0
// the photograph-like anaglyph, /1 the drawn one): our writers and readers
// against Qt's (what every PNG and TIFF went through before), and the BMP
// writer and reader the lossless formats are measured by. The PNG writer runs
// on two cores (/…/2, as on the two-core machine the program is timed on) and
// on one (/…/1). `file_mb` is the file's size, `of_qt` its size over Qt's file
// of the same picture. Wall-clock time, as the writer's bands run side by side.
#include "camera_pictures.h"
#include "core/files/picture_file.h"
#include "core/files/png_file.h"
#include "core/files/tiff_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

namespace {

using namespace derovar;
using bench::anaglyph;

Bytes qt_encode(const Raster& picture, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(picture.image_view().convertToFormat(QImage::Format_RGB888));
    return Bytes(data.begin(), data.end());
}

Raster qt_decode(const Bytes& bytes, const char* format) {
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    reader.read(&image);
    return Raster::from_qimage(image);
}

const Bytes& qt_png(std::int64_t which) {
    static const Bytes files[2] = {qt_encode(anaglyph(0), "png"), qt_encode(anaglyph(1), "png")};
    return files[which];
}

void BM_PngWriteOurs(benchmark::State& state) {
    const Raster& picture = anaglyph(state.range(0));
    Bytes out;
    for (auto _ : state) {
        out = encode_png(rows_of(picture), nullptr, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_mb"] = static_cast<double>(out.size()) / 1e6;
    state.counters["of_qt"] = static_cast<double>(out.size()) / static_cast<double>(qt_png(state.range(0)).size());
}
BENCHMARK(BM_PngWriteOurs)
    ->Args({0, 2})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngWriteQt(benchmark::State& state) {
    const Raster& picture = anaglyph(state.range(0));
    Bytes out;
    for (auto _ : state) {
        out = qt_encode(picture, "png");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_mb"] = static_cast<double>(out.size()) / 1e6;
}
BENCHMARK(BM_PngWriteQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading Qt's file (one zlib stream, as other programs write them) and ours.
void BM_PngReadOurs(benchmark::State& state) {
    const Bytes ours = encode_png(rows_of(anaglyph(state.range(0))), nullptr, 2);
    const Bytes& file = state.range(1) == 0 ? qt_png(state.range(0)) : ours;
    for (auto _ : state) benchmark::DoNotOptimize(decode_png(file.data(), file.size()).words().data());
}
BENCHMARK(BM_PngReadOurs)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngReadQt(benchmark::State& state) {
    const Bytes& file = qt_png(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qt_decode(file, "png").words().data());
}
BENCHMARK(BM_PngReadQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lossless formats' measure: a 24-bit BMP written and read the same way.
void BM_BmpWrite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encode_bmp24(anaglyph(0)).data());
}
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BmpRead(benchmark::State& state) {
    const Bytes file = encode_bmp24(anaglyph(0));
    for (auto _ : state) benchmark::DoNotOptimize(decode_picture(file).words().data());
}
BENCHMARK(BM_BmpRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TiffWriteOurs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encode_tiff(rows_of(anaglyph(0))).data());
}
BENCHMARK(BM_TiffWriteOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TiffWriteQt(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qt_encode(anaglyph(0), "tiff").data());
}
BENCHMARK(BM_TiffWriteQt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both read the file Qt's writer makes (RGB, uncompressed, in strips).
void BM_TiffReadOurs(benchmark::State& state) {
    const Bytes file = qt_encode(anaglyph(0), "tiff");
    for (auto _ : state) benchmark::DoNotOptimize(decode_picture(file).words().data());
}
BENCHMARK(BM_TiffReadOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TiffReadQt(benchmark::State& state) {
    const Bytes file = qt_encode(anaglyph(0), "tiff");
    for (auto _ : state) benchmark::DoNotOptimize(qt_decode(file, "tiff").words().data());
}
BENCHMARK(BM_TiffReadQt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
