// Import of a Wavefront OBJ model of 40,000 vertices and 120,000 edges (a torus of
// 200 x 200 vertices, each quad cut into two triangles), and the render of the
// imported wireframe at 1280 x 1024 in both drawing modes. Each must stay under 1 s.
//
// And the refusal of models that use more vertices than there are names: a grid of
// 3.2 million vertices in quads, and one at the reader's limits (8 million vertices,
// 16 million vertex references). Each is read, then refused, within what reading
// it takes alone: the max_rss_mb counter (the process's peak resident memory so
// far) of a refusal must not pass that of the read before it, and the grid must be
// refused in under 2 s.
#include "core/base/errors.h"
#include "core/files/obj_model.h"
#include "core/stereo/obj_export.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"

#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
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

// A grid of side x side vertices with quads between them, as many quads as
// `max_references` vertex references allow, written line by line to a file.
std::string grid_file(const char* name, int side, std::size_t max_references) {
    static QTemporaryDir dir;
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) std::fprintf(f.get(), "v %d %d 0\n", j, i);
    std::size_t references = 0;
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side && references + 4 <= max_references; ++j, references += 4) {
            const int a = i * side + j + 1;
            std::fprintf(f.get(), "f %d %d %d %d\n", a, a + 1, a + side + 1, a + side);
        }
    return path;
}

double max_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// 1789^2 = 3,200,521 vertices in 3.2 million quads; 2828^2 = 7,997,584 vertices in
// 4 million quads, at both limits of the reader.
const std::string& large_grid(int which) {
    static const std::string grid = grid_file("grid.obj", 1789, ObjLimits{}.max_indices);
    static const std::string limits = grid_file("limits.obj", 2828, ObjLimits{}.max_indices);
    return which == 0 ? grid : limits;
}

// Reading alone, then reading and refusing. The peak only grows, and the memory of
// a read is given back when its model goes: a refusal's peak above the read's is
// what the refusal costs beyond reading.
void BM_ReadGrid(benchmark::State& state) {
    const std::string& file = large_grid(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read_obj_file(file).vertices.size());
    state.counters["max_rss_mb"] = max_rss_mb();
    state.SetLabel(state.range(0) == 0 ? "3.2M vertices" : "at the limits");
}

void BM_RefuseGrid(benchmark::State& state) {
    const std::string& file = large_grid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        try {
            obj_to_scene(read_obj_file(file), {});
            state.SkipWithError("the model was not refused");
        } catch (const Error&) {
        }
    }
    state.counters["max_rss_mb"] = max_rss_mb();
    state.SetLabel(state.range(0) == 0 ? "3.2M vertices" : "at the limits");
}
// Each refusal right after the read of its own file.
BENCHMARK(BM_ReadGrid)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RefuseGrid)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadGrid)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RefuseGrid)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExportTorus(benchmark::State& state) {
    const a_pole_s scene = obj_to_scene(read_obj_file(torus_file()), fitted(false));
    for (auto _ : state) benchmark::DoNotOptimize(scene_to_obj(scene).size());
}
BENCHMARK(BM_ExportTorus)->Unit(benchmark::kMillisecond);

}  // namespace
