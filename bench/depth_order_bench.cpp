// The depth order against the exchange sort it reproduces, and figure assembly
// against the full scan per figure.
#include "core/stereo/depth_order.h"
#include "core/stereo/figures.h"
#include "support/plain_order.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

using namespace derovar;

namespace {

// n segments whose depths come from `depths` distinct values.
figure_list random_segments(std::size_t n, int depths) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> depth(-depths / 2, depths - depths / 2 - 1);
    figure_list list(n);
    for (std::size_t i = 0; i < n; ++i)
        list[i] = {2, static_cast<std::int16_t>(i), 0, 0, 0, 0, 0, static_cast<std::int16_t>(depth(rng)), 0, 1};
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
        return std::array<std::int16_t, 3>{static_cast<std::int16_t>(i % 30000), static_cast<std::int16_t>(i / 30000), 7};
    };
    a_pole_s objects;
    for (int i = 0; i < points; ++i) {
        r_object p;
        const auto n = name(i);
        p.x1 = static_cast<std::int16_t>(coord(rng)), p.y1 = static_cast<std::int16_t>(coord(rng));
        p.z1 = static_cast<std::int16_t>(coord(rng));
        p.x2 = n[0], p.y2 = n[1], p.z2 = n[2];
        objects.push_back(p);
    }
    for (int i = 0; i < lines; ++i) {
        r_object l;
        l.kind = 2;
        const auto a = name(which(rng)), b = name(which(rng));
        l.x1 = a[0], l.y1 = a[1], l.z1 = a[2], l.x2 = b[0], l.y2 = b[1], l.z2 = b[2], l.z3 = 1;
        objects.push_back(l);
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
