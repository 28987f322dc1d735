// The object table window, offscreen, loading a scene file and importing an OBJ
// model of 150,000 and 1,000,000 rows through its menu, each until the grid has
// painted the new rows. Loads and imports of 1,000,000 rows must stay under 2 s,
// of 150,000 rows under 0.5 s. The max_rss_mb counter is the process's peak
// resident memory so far.
#include "app/app_model.h"
#include "app/app_windows.h"
#include "app/dialogs.h"
#include "app/object_table.h"
#include "core/files/scene_file.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <string>

using namespace derovar;

namespace {

// Answers every file dialog with the file the benchmark names, and every question No.
class FileDialogs final : public Dialogs {
public:
    QString file;
    std::optional<QString> open_file(QWidget*, const FileRequest&) override { return file; }
    std::optional<QString> save_file(QWidget*, const FileRequest&) override { return std::nullopt; }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    Answer ask_yes_no_cancel(QWidget*, const QString&, const QString&) override { return Answer::No; }
    void message(QWidget*, const QString& text, const QString&, Icon) override { failed = text; }
    using Dialogs::error;
    void error(QWidget*, const QString& text, const QString&) override { failed = text; }
    QString failed;
};

double max_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A scene of `rows` rows: named points on a grid and lines between them.
QString scene_file(int rows) {
    static std::map<int, QString> made;
    if (auto it = made.find(rows); it != made.end()) return it->second;
    a_pole_s scene(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        r_object& o = scene[static_cast<std::size_t>(i)];
        o.time = 45356.5 + i / 86400.0;
        o.kind = static_cast<std::int16_t>(i % 4 == 0 ? 0 : 2);
        o.x1 = static_cast<std::int16_t>(i % 300);
        o.y1 = static_cast<std::int16_t>(i % 200);
        o.z1 = static_cast<std::int16_t>(i % 100 - 50);
        o.x2 = static_cast<std::int16_t>(i);
        o.z3 = 1;
    }
    const QString path = folder().filePath(QStringLiteral("scene-%1.obj_i").arg(rows));
    save_objects(scene, path.toStdString());
    return made[rows] = path;
}

// A model of an n x n grid of vertices on a torus. As `faces`, its triangles' edges
// (n * n points and 3 * n * n lines); otherwise polylines that run `lines` lines
// through the vertices.
QString model_file(int n, bool faces, int lines) {
    const QString path = folder().filePath(QStringLiteral("model-%1-%2-%3.obj").arg(n).arg(faces).arg(lines));
    if (QFile::exists(path)) return path;
    std::ofstream out(path.toStdString());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = 2 * std::numbers::pi * i / n, v = 2 * std::numbers::pi * j / n;
            const double r = 3 + std::cos(v);
            out << "v " << r * std::cos(u) << ' ' << std::sin(v) << ' ' << r * std::sin(u) << '\n';
        }
    const auto at = [n](int i, int j) { return (i % n) * n + (j % n) + 1; };
    if (faces) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                out << "f " << at(i, j) << ' ' << at(i + 1, j) << ' ' << at(i + 1, j + 1) << "\nf " << at(i, j) << ' '
                    << at(i + 1, j + 1) << ' ' << at(i, j + 1) << '\n';
    } else {
        // Statements of 1,000 vertices, each going on from where the last one ended.
        int k = 0;
        for (int done = 0; done < lines;) {
            out << 'l';
            const int here = std::min(999, lines - done);
            for (int m = 0; m <= here; ++m) out << ' ' << (k + m) % (n * n) + 1;
            out << '\n';
            k += here;
            done += here;
        }
    }
    return path;
}

// The window loads (or imports) `file` through `action` each time, until the grid has
// painted; the history the command leaves is let go of outside the timing.
void run(benchmark::State& state, const char* action, const QString& file) {
    QTemporaryDir data;
    AppModel model;
    model.data_dir = data.path();
    model.settings_file = data.filePath(QStringLiteral("settings.ini"));
    FileDialogs dialogs;
    dialogs.file = file;
    AppWindows windows(model, dialogs);
    windows.show_main();
    QApplication::processEvents();
    QAction* command = windows.ob->findChild<QAction*>(QString::fromLatin1(action));
    int rows = 0;
    for (auto _ : state) {
        command->trigger();
        windows.ob->sg->viewport()->repaint();
        QApplication::processEvents();
        rows = windows.ob->row_count() - 1;
        state.PauseTiming();
        windows.ob->undo_stack()->clear();
        state.ResumeTiming();
    }
    if (!dialogs.failed.isEmpty()) state.SkipWithError(qPrintable(dialogs.failed));
    state.counters["rows"] = rows;
    state.counters["max_rss_mb"] = max_rss_mb();
}

void BM_load_150k(benchmark::State& state) { run(state, "load1", scene_file(150'000)); }
void BM_load_1M(benchmark::State& state) { run(state, "load1", scene_file(1'000'000)); }
// 194 x 194 vertices: 37,636 points and 112,908 edges, 150,544 rows.
void BM_import_150k(benchmark::State& state) { run(state, "importobj1", model_file(194, true, 0)); }
// 40,000 points and 960,000 lines.
void BM_import_1M(benchmark::State& state) { run(state, "importobj1", model_file(200, false, 960'000)); }

BENCHMARK(BM_load_150k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_import_150k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_import_1M)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Derovar"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
