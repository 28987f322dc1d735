// JPEG files of a camera's size (4000 x 3000): our libjpeg-turbo reader against
// Qt's reader of the same bytes (what every JPEG went through before), and our
// 4:4:4 writer against Qt's 4:2:0 writer at the same quality 95. The pictures are
// colour anaglyphs, of a photograph-like pair (/0: smooth shading, fine noise, the
// right eye's picture shifted) and of a drawing (/1: black strokes on white, as
// the render draws them), whose red/cyan fringes are what chroma subsampling
// spoils; `psnr_db` says how close each file decodes to its picture.
#include "camera_pictures.h"
#include "core/files/jpeg_file.h"
#include "core/files/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace derovar;

using bench::anaglyph;

Bytes qt_jpeg(const Raster& picture) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.write(picture.image_view().convertToFormat(QImage::Format_RGB888));
    return Bytes(data.begin(), data.end());
}

Raster qt_decode(const Bytes& bytes) {
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage image;
    reader.read(&image);
    return Raster::from_qimage(image);
}

double psnr(const Raster& a, const Raster& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int s = 0; s < 24; s += 8) {
                const double d = static_cast<double>((a.pixel(x, y) >> s) & 0xFF) - ((b.pixel(x, y) >> s) & 0xFF);
                sum += d * d;
            }
    const double mse = sum / (3.0 * a.width() * a.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

void BM_WriteOurs444(benchmark::State& state) {
    const Raster& picture = anaglyph(state.range(0));
    Bytes out;
    for (auto _ : state) {
        out = encode_jpeg(rows_of(picture), 95);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_mb"] = static_cast<double>(out.size()) / 1e6;
    state.counters["psnr_db"] = psnr(decode_jpeg(out.data(), out.size()), picture);
}
BENCHMARK(BM_WriteOurs444)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteQt420(benchmark::State& state) {
    const Raster& picture = anaglyph(state.range(0));
    Bytes out;
    for (auto _ : state) {
        out = qt_jpeg(picture);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_mb"] = static_cast<double>(out.size()) / 1e6;
    state.counters["psnr_db"] = psnr(decode_jpeg(out.data(), out.size()), picture);
}
BENCHMARK(BM_WriteQt420)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the same 4:2:0 file of the photograph, as cameras write them.
void BM_ReadOurs(benchmark::State& state) {
    const Bytes file = qt_jpeg(anaglyph(0));
    for (auto _ : state) benchmark::DoNotOptimize(decode_jpeg(file.data(), file.size()).words().data());
}
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond);

void BM_ReadQt(benchmark::State& state) {
    const Bytes file = qt_jpeg(anaglyph(0));
    for (auto _ : state) benchmark::DoNotOptimize(qt_decode(file).words().data());
}
BENCHMARK(BM_ReadQt)->Unit(benchmark::kMillisecond);

}  // namespace
