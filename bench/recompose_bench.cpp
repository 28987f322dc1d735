// The recomposition against a plain copy of the same picture, and the split.
#include "core/stereo/compose.h"
#include "core/stereo/split.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace derovar;

namespace {
// A fixed seed gives the same picture on every run, while different seeds give the two eyes
// unrelated pixels.
Raster noise(int w, int h, unsigned seed) {
    Raster r(w, h);
    std::mt19937 gen(seed);
    for (auto& word : r.words()) word = Raster::kOpaque | (gen() & kColourMask);
    return r;
}

void BM_CopyPicture1080p(benchmark::State& state) {
    const Raster src = noise(1920, 1080, 1);
    for (auto _ : state) {
        Raster copy = src;
        benchmark::DoNotOptimize(copy.words().data());
    }
}
BENCHMARK(BM_CopyPicture1080p)->Unit(benchmark::kMillisecond);

void BM_Recompose1080p(benchmark::State& state) {
    const Raster l = noise(1920, 1080, 1), r = noise(1920, 1080, 2);
    const int dx = static_cast<int>(state.range(0)), dy = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Raster a = compose(l, r, {.dx = dx, .dy = dy});
        benchmark::DoNotOptimize(a.words().data());
    }
}
BENCHMARK(BM_Recompose1080p)->Args({0, 0})->Args({-25, 20})->Unit(benchmark::kMillisecond);

// One iteration splits both eyes, so the reported time covers two calls.
void BM_Split4000x3000(benchmark::State& state) {
    const Raster p = noise(4000, 3000, 3);
    int last = 0;
    for (auto _ : state) {
        Raster l = split_eye(p, Eye::Left, [&](int x) { last = x / 10; });
        Raster r = split_eye(p, Eye::Right, [&](int x) { last = x / 10; });
        benchmark::DoNotOptimize(l.words().data());
        benchmark::DoNotOptimize(r.words().data());
    }
    // Using the callbacks' result here keeps their stores from being optimised away.
    benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_Split4000x3000)->Unit(benchmark::kMillisecond);
}  // namespace
