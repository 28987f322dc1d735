// The merge of a 1920 x 1080 depth-coded pair against a plain copy of the same
// pictures. A whole render of 200 lines (about 200,000 depth slices) is timed
// through the command-line tool on the scene bench/make_lines_scene.py writes.
#include "core/stereo/depth_merge.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

using namespace derovar;

namespace {

constexpr int kW = 1920, kH = 1080;

// A pair like a busy render's: runs of depth codes with gaps, differing by eye.
void make_pair(Raster& left, Raster& right) {
    left.reset(kW, kH);
    right.reset(kW, kH);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> code(2000, 2600), run(1, 40);
    for (Raster* r : {&left, &right})
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW;) {
                const int n = run(rng);
                const std::uint32_t v = (rng() & 3) == 0 ? kWhite : static_cast<std::uint32_t>(code(rng));
                for (int i = 0; i < n && x < kW; ++i, ++x) r->set_pixel(x, y, v);
            }
}

void BM_MergePictures(benchmark::State& state) {
    Raster left0, right0;
    make_pair(left0, right0);
    Raster left, right, anaglyph, depth(kW, kH);
    for (auto _ : state) {
        state.PauseTiming();
        left = left0;
        right = right0;
        depth.fill(kWhite);
        state.ResumeTiming();
        merge_pictures(left, right, anaglyph, depth, [](int x) { benchmark::DoNotOptimize(x); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MergePictures)->Unit(benchmark::kMillisecond);

// Baseline: a plain copy of the same four pictures the merge writes (left, right,
// anaglyph, depth map), each from a source picture of the same size.
void BM_CopyPictures(benchmark::State& state) {
    Raster left0, right0;
    make_pair(left0, right0);
    const Raster anaglyph0(kW, kH), depth0(kW, kH);
    Raster left(kW, kH), right(kW, kH), anaglyph(kW, kH), depth(kW, kH);
    const std::size_t bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(kW) * kH;
    for (auto _ : state) {
        std::memcpy(left.words().data(), left0.words().data(), bytes);
        std::memcpy(right.words().data(), right0.words().data(), bytes);
        std::memcpy(anaglyph.words().data(), anaglyph0.words().data(), bytes);
        std::memcpy(depth.words().data(), depth0.words().data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPictures)->Unit(benchmark::kMillisecond);

}  // namespace
