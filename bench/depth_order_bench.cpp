// The depth order against the exchange sort it reproduces, and figure assembly
// against the full scan per figure.
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"
#include "support/plain_order.h"
#include "support/scene_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace derovar;

namespace {

// n segments whose depths come from `depths` distinct values.
figure_list random_segments(std::size_t n, int depths) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> depth(-depths / 2, depths - depths / 2 - 1);
    figure_list list(n);
    for (std::size_t i = 0; i < n; ++i)
        list[i] = {kLine, static_cast<std::int16_t>(i), 0, 0, 0, 0, 0, static_cast<std::int16_t>(depth(rng)), 0, 1};
    return list;
}

void BM_SortSegments(benchmark::State& state) {
    const figure_list input = random_segments(static_cast<std::size_t>(state.range(0)), 3000);
    for (auto _ : state) {
        state.PauseTiming();
        figure_list list = input;
        state.ResumeTiming();
        sort_segments(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_SortSegments)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ExchangeSort(benchmark::State& state) {
    const figure_list input = random_segments(static_cast<std::size_t>(state.range(0)), 3000);
    for (auto _ : state) {
        state.PauseTiming();
        figure_list list = input;
        state.ResumeTiming();
        plain::sort_segments(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ExchangeSort)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// `points` named points with distinct names in random order among `lines`
// lines joining random pairs of them.
a_pole_s random_scene(int points, int lines) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(1, 2000);
    std::uniform_int_distribution<int> which(0, points - 1);
    auto name = [](int i) {
        return support::raw_name(static_cast<std::int16_t>(i % 30000), static_cast<std::int16_t>(i / 30000), 7);
    };
    a_pole_s objects;
    for (int i = 0; i < points; ++i) {
        // One coordinate after the other: the order of the draws fixes the scene.
        const int x = coord(rng), y = coord(rng), z = coord(rng);
        objects.push_back(support::point(name(i), x, y, z));
    }
    for (int i = 0; i < lines; ++i) {
        const auto a = name(which(rng)), b = name(which(rng));
        objects.push_back(support::line(a, b, 1));
    }
    std::shuffle(objects.begin(), objects.end(), rng);
    return objects;
}

void BM_AssembleFigures(benchmark::State& state) {
    const a_pole_s scene = random_scene(10000, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(assemble_figures(scene).data());
}
BENCHMARK(BM_AssembleFigures)->Unit(benchmark::kMillisecond);

void BM_AssembleFiguresFullScan(benchmark::State& state) {
    const a_pole_s scene = random_scene(10000, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(plain::assemble_figures(scene).data());
}
BENCHMARK(BM_AssembleFiguresFullScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
