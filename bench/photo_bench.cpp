// Photographs: the alignment of a 12-megapixel pair (4000 x 3000) and the
// disparity of a 1.5-megapixel pair (1500 x 1000), each to stay under 1 s; and
// the depth codes a slider move makes from a disparity map of that size.
//
// The pairs are the Teddy pair of tests/data/stereo enlarged, with a little noise
// of a camera's sensor; the 12-megapixel right picture is moved 20 rows down,
// turned by 2 degrees and enlarged by 3 %.

#include "core/photo/alignment.h"
#include "core/photo/disparity.h"
#include "support/stereo_eval.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

using namespace derovar;
using namespace derovar::stereo_eval;

namespace {

const BenchmarkPair& teddy() {
    static const BenchmarkPair p = benchmark_pair(DEROVAR_TESTDATA_DIR "/stereo", "teddy");
    return p;
}

void BM_Align_4000x3000(benchmark::State& state) {
    const Raster left = enlarged(teddy().left, 4000, 3000, 1);
    const Raster right = warped(enlarged(teddy().right, 4000, 3000, 2), misalignment_map({20, 2, 1.03}, 4000, 3000));
    double residual = 0;
    for (auto _ : state) {
        const PairAlignment a = find_alignment(left, right);
        residual = a.residual;
        benchmark::DoNotOptimize(a);
    }
    state.counters["residual_px"] = residual;
}
BENCHMARK(BM_Align_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The alignment applied: both pictures moved and cut, as align writes them.
void BM_ApplyAlignment_4000x3000(benchmark::State& state) {
    const Raster left = enlarged(teddy().left, 4000, 3000, 1);
    const Raster right = warped(enlarged(teddy().right, 4000, 3000, 2), misalignment_map({20, 2, 1.03}, 4000, 3000));
    const PairAlignment a = find_alignment(left, right);
    for (auto _ : state) benchmark::DoNotOptimize(apply_alignment(left, right, a));
}
BENCHMARK(BM_ApplyAlignment_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Disparity_1500x1000(benchmark::State& state) {
    const Raster left = enlarged(teddy().left, 1500, 1000, 3);
    const Raster right = enlarged(teddy().right, 1500, 1000, 4);
    const DisparityRange range = range_from_matches(rectified_matches(left, right));
    for (auto _ : state) benchmark::DoNotOptimize(compute_disparity(left, right, range));
    state.counters["range_min"] = range.min;
    state.counters["range_max"] = range.max;
}
BENCHMARK(BM_Disparity_1500x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The range found from the matches, which disparity and the window do first.
void BM_DisparityRange_1500x1000(benchmark::State& state) {
    const Raster left = enlarged(teddy().left, 1500, 1000, 3);
    const Raster right = enlarged(teddy().right, 1500, 1000, 4);
    for (auto _ : state) benchmark::DoNotOptimize(range_from_matches(rectified_matches(left, right)));
}
BENCHMARK(BM_DisparityRange_1500x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DepthCodes_1500x1000(benchmark::State& state) {
    FloatPicture d{1500, 1000, std::vector<float>(1500 * 1000)};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) d.at(x, y) = static_cast<float>((x / 100 + y / 100) % 40);
    const PairDisparity pair{d, d};
    for (auto _ : state) benchmark::DoNotOptimize(depth_codes(pair, 228, 2280, 5, 0, 1500, 1000));
}
BENCHMARK(BM_DepthCodes_1500x1000)->Unit(benchmark::kMillisecond);

}  // namespace
