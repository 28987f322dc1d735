// Whole renders of the most expensive scenes a user can type, at 1280 x 1024 in
// both drawing modes: every field is a 16-bit number, so pens reach 32767 pixels,
// lines 65,535 depth slices and labels 32767 points. Each run also reports the
// process's peak resident memory so far (max_rss_mb).
#include "core/base/windowless_app.h"
#include "core/files/scene_file.h"
#include "core/stereo/render.h"
#include "support/scene_builder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <functional>
#include <map>
#include <random>
#include <string>

using namespace derovar;

namespace {

constexpr int kW = 1280, kH = 1024;
// A viewer 9 m from the screen: the view distance (34200 px) lies beyond every
// 16-bit depth, so lines may run from -32768 to 32767 and sizes reach 32767.
constexpr int kPpcm = 38, kScreen = 900, kEye = 7;
constexpr int kD = kPpcm * kScreen;  // view distance in pixels

// Every point's label ends in "WWWW" (x3 y3): wide letters, so that the labels of
// the sized points come out wide.
r_object point(char name, int x, int y, int z, int size = 0) {
    return support::label(QString(QLatin1Char(name)), x, y, z, size, QStringLiteral("WWWW"));
}

r_object line(char a, char b, int size) {
    return support::line(QString(QLatin1Char(a)), QString(QLatin1Char(b)), size);
}

// Lines from just in front of the eyes' plane to the deepest depth, all 98 of them
// over the same two points, with pen size `size`.
a_pole_s deep_lines(int size, int lines = 98) {
    a_pole_s s{point('A', 640, 512, -32768), point('B', 700, 500, 32767)};
    for (int i = 0; i < lines; ++i) s.push_back(line('A', 'B', size));
    return s;
}
// The same but the line stays on screen: from depth -1000 to 32767 through the middle.
a_pole_s visible_lines(int size, int lines = 98) {
    a_pole_s s{point('A', 100, 100, -32768), point('B', 1200, 900, 32767)};
    for (int i = 0; i < lines; ++i) s.push_back(line('A', 'B', size));
    return s;
}
// 14 points spread over the picture and the whole depth range, and the 86 lines
// between them: distinct strokes everywhere, so little is repeated or hidden.
a_pole_s fan(int size) {
    a_pole_s s;
    for (int i = 0; i < 14; ++i)
        s.push_back(point(static_cast<char>('A' + i), 60 + (i * 397) % 1160, 40 + (i * 271) % 940,
                          i % 2 == 0 ? -32000 + i * 100 : 32767 - i * 100));
    int lines = 0;
    for (int i = 0; i < 14 && lines < 86; ++i)
        for (int j = i + 1; j < 14 && lines < 86; ++j, ++lines)
            s.push_back(line(static_cast<char>('A' + i), static_cast<char>('A' + j), size));
    return s;
}
a_pole_s labels(int size) {
    a_pole_s s;
    for (int i = 0; i < 100; ++i)
        s.push_back(point(static_cast<char>('A' + i % 26), 1 + i * 12, 1 + i * 10, 1 + i, size));
    return s;
}
// Labels half way to the eyes, far left of the picture: the flat picture shows a
// part of each label far from the part the eyes' pictures show.
a_pole_s labels_apart(int size) {
    a_pole_s s;
    for (int i = 0; i < 100; ++i)
        s.push_back(point(static_cast<char>('A' + i % 26), -5000 - i * 10, 1 + i * 10, -kD / 2, size));
    return s;
}
a_pole_s dots(int size) {
    a_pole_s s{point('A', 640, 512, 5)};
    // Both vertex slots of these dots name the point.
    for (int i = 0; i < 99; ++i) s.push_back(support::figure(kDot, "A", "A", {}, size));
    return s;
}
a_pole_s triangles() {
    a_pole_s s{point('A', -32768, -32768, -32768), point('B', 32767, -32768, 32767), point('C', 0, 32767, 100)};
    for (int i = 0; i < 97; ++i) s.push_back(support::triangle("A", "B", "C"));
    return s;
}

// `count` thin lines of `slices` depth slices each (about 2,000,000 slices in all,
// however they are cut), each between two points of its own at random places of
// the picture, from a random depth in front of or behind the screen to `slices` - 1
// units deeper: distinct strokes everywhere, few of them repeated.
a_pole_s short_lines(int count, int slices) {
    std::mt19937 rng(16);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    a_pole_s s;
    s.reserve(3 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Two distinct names from the counter; no name typed into the table has them.
        const support::PointName a = support::raw_name(1, static_cast<std::int16_t>(i >> 16),
                                                       static_cast<std::int16_t>(i)),
                                 b = support::raw_name(2, static_cast<std::int16_t>(i >> 16),
                                                       static_cast<std::int16_t>(i));
        const int z = pick(-16000, 32767 - slices);
        s.push_back(support::point(a, pick(1, kW - 1), pick(1, kH - 1), z));
        s.push_back(support::point(b, pick(1, kW - 1), pick(1, kH - 1), z + slices - 1));
        s.push_back(support::line(a, b, 1));
    }
    return s;
}

// A viewer 60 cm from the screen: the eyes' plane lies at depth -2280.
constexpr int kNearScreen = 60;

// 32 long dashed lines lying wholly behind the near viewer's eyes, from depth -32768
// to -2300: 30,000 depth slices each, none of which has an image in the eyes'
// pictures (the flat picture shows them).
a_pole_s behind_the_eyes() {
    a_pole_s s;
    for (int i = 0; i < 32; ++i) {
        const char a = static_cast<char>('A' + i % 26), b = static_cast<char>('a' + i % 26);
        const QString na = QString(QLatin1Char(a)) + QString::number(i),
                      nb = QString(QLatin1Char(b)) + QString::number(i);
        s.push_back(support::point(na, 10 + i * 30, 10, -32768));
        s.push_back(support::point(nb, 1200 - i * 20, 1000, -2300));
        s.push_back(support::line(na, nb, -1));
    }
    return s;
}

struct Scene {
    std::function<a_pole_s()> make;
    int screen = kScreen;  // the viewer's distance from the screen, cm
};

const std::map<std::string, Scene>& scenes() {
    static const std::map<std::string, Scene> all{
        {"1_visible_line_pen_32767", {[] { return visible_lines(32767, 1); }}},
        {"1_visible_line_pen_200", {[] { return visible_lines(200, 1); }}},
        {"98_deep_lines_pen_32767", {[] { return deep_lines(32767); }}},
        {"98_visible_lines_pen_32767", {[] { return visible_lines(32767); }}},
        {"98_visible_lines_pen_200", {[] { return visible_lines(200); }}},
        {"98_visible_lines_dashed", {[] { return visible_lines(-1); }}},
        {"2M_slices_thin", {[] { return visible_lines(1, 30); }}},
        {"2M_slices_in_2000_lines", {[] { return short_lines(2000, 1000); }}},
        {"2M_slices_in_20000_lines", {[] { return short_lines(20000, 100); }}},
        {"2M_slices_in_100000_lines", {[] { return short_lines(100000, 20); }}},
        {"2M_slices_in_1000000_lines", {[] { return short_lines(1000000, 2); }}},
        {"86_fan_lines_pen_30", {[] { return fan(30); }}},
        {"86_fan_lines_pen_300", {[] { return fan(300); }}},
        {"86_fan_lines_dashed", {[] { return fan(-1); }}},
        {"100_labels_32767", {[] { return labels(32767); }}},
        {"100_labels_apart_32767", {[] { return labels_apart(32767); }}},
        {"100_labels_-32767", {[] { return labels(-32767); }}},
        {"99_dots_-32768", {[] { return dots(-32768); }}},
        {"97_huge_triangles", {[] { return triangles(); }}},
        {"32_dashed_lines_behind_the_eyes", {[] { return behind_the_eyes(); }, kNearScreen}},
    };
    return all;
}

void BM_HostileScene(benchmark::State& state, const std::string& name, bool depth_coded, bool perspective) {
    ensure_windowless_application("bench");
    const Scene& entry = scenes().at(name);
    const a_pole_s scene = entry.make();
    RenderOptions o;
    // With perspective pens every depth slice of a line has its own width, so no
    // two slices draw the same stroke.
    o.viewer = {kEye,       static_cast<std::uint32_t>(entry.screen), 0, perspective ? 1.0L : 0.0L, kPpcm, kW, kH,
                perspective};
    o.depth_coded = depth_coded;
    RenderProgress quiet;
    for (auto _ : state) {
        try {
            RenderResult r = render_scene(scene, o, quiet);
            benchmark::DoNotOptimize(r.anaglyph.words().data());
        } catch (const std::exception&) {
        }
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["max_rss_mb"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

const bool registered = [] {
    for (const auto& [name, make] : scenes())
        for (const bool perspective : {false, true})
            for (const bool coded : {true, false})
                benchmark::RegisterBenchmark(
                    (name + (perspective ? "/perspective" : "") + (coded ? "/coded" : "/plain")).c_str(),
                    BM_HostileScene, name, coded, perspective)
                    // Long lists are drawn on several threads: the time is the wall
                    // clock's, the CPU time that of all threads together.
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
    return true;
}();

}  // namespace
