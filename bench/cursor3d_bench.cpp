// One mouse move of the 3D cursor: erase the last box, save and draw the new one.
// The work is bounded by the cursor box, so the time must not grow with the picture.
#include "core/cursor/cursor3d.h"
#include "support/example_viewer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CursorDraw(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    derovar::Raster anaglyph(w, h, 0x336699);
    derovar::ViewState view;
    view.depth_map.reset(w, h, derovar::kWhite);
    view.cursor_white.reset(32, 32, derovar::kBlack);
    view.cursor_black.reset(32, 32, derovar::kWhite);
    for (int i = 8; i < 24; ++i) {
        view.cursor_white.set_pixel(i, 16, derovar::kWhite);
        view.cursor_black.set_pixel(16, i, derovar::kBlack);
    }
    view.cursor_z = 120;  // behind the screen: two copies apart
    derovar::CursorInput in{0, 0, support::example_viewer({.width = w, .height = h}), true};
    int step = 0;
    for (auto _ : state) {
        // Walk the mouse over the middle of the picture.
        in.x = w / 2 - 100 + (step % 200);
        in.y = h / 2 - 50 + (step % 100);
        ++step;
        benchmark::DoNotOptimize(derovar::draw_cursor(anaglyph, view, in));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CursorDraw)->Args({1920, 1080})->Args({7680, 4320})->Unit(benchmark::kMicrosecond);

}  // namespace
