// Import of a Wavefront OBJ model of 40,000 vertices and 120,000 edges (a torus of
// 200 x 200 vertices, each quad cut into two triangles), and the render of the
// imported wireframe at 1280 x 1024 in both drawing modes. Each must stay under 1 s.
#include "core/files/obj_model.h"
#include "core/stereo/obj_export.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

using namespace derovar;

namespace {

constexpr int kRing = 200, kTube = 200;  // 40,000 vertices, 80,000 triangles, 120,000 edges
constexpr int kW = 1280, kH = 1024;

std::string torus_obj() {
    std::string s;
    char line[96];
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            const double u = 2 * std::numbers::pi * i / kRing, v = 2 * std::numbers::pi * j / kTube;
            const double r = 3 + std::cos(v);
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", r * std::cos(u), std::sin(v), r * std::sin(u));
            s += line;
        }
    auto at = [](int i, int j) { return (i % kRing) * kTube + (j % kTube) + 1; };
    for (int i = 0; i < kRing; ++i)
        for (int j = 0; j < kTube; ++j) {
            std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", at(i, j), at(i + 1, j), at(i + 1, j + 1),
                          at(i, j), at(i + 1, j + 1), at(i, j + 1));
            s += line;
        }
    return s;
}

// The model as a file, written once.
const std::string& torus_file() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = dir.filePath(QStringLiteral("torus.obj")).toStdString();
        std::ofstream(p, std::ios::binary) << torus_obj();
        return p;
    }();
    return path;
}

ImportOptions fitted(bool faces) {
    ImportOptions o;
    o.width = kW, o.height = kH;
    o.faces = faces;
    return o;
}

void BM_ImportTorus(benchmark::State& state) {
    const bool faces = state.range(0) != 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const a_pole_s scene = obj_to_scene(read_obj_file(torus_file()), fitted(faces));
        rows = scene.size();
        benchmark::DoNotOptimize(scene.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(faces ? "faces" : "wireframe");
}
BENCHMARK(BM_ImportTorus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RenderImportedTorus(benchmark::State& state) {
    const bool depth_coded = state.range(0) != 0;
    const a_pole_s scene = obj_to_scene(read_obj_file(torus_file()), fitted(false));
    RenderOptions o;
    o.viewer = support::example_viewer({.width = kW, .height = kH});
    o.depth_coded = depth_coded;
    RenderProgress quiet;
    for (auto _ : state) {
        const RenderResult r = render_scene(scene, o, quiet);
        benchmark::DoNotOptimize(r.anaglyph.width());
    }
    state.SetLabel(depth_coded ? "depth-coded" : "plain");
}
BENCHMARK(BM_RenderImportedTorus)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ExportTorus(benchmark::State& state) {
    const a_pole_s scene = obj_to_scene(read_obj_file(torus_file()), fitted(false));
    for (auto _ : state) benchmark::DoNotOptimize(scene_to_obj(scene).size());
}
BENCHMARK(BM_ExportTorus)->Unit(benchmark::kMillisecond);

}  // namespace
