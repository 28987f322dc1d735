// How long the main window's thread is held up while the depth of a loaded pair
// is found: the real windows (offscreen) load a pair through "загрузить
// стереопару", and a timer ticking every 5 ms on the window thread records the
// longest pause between its ticks until the depth is found.
//
//   window_freeze LEFT RIGHT [RUNS]
//
// Prints the time the depth took and the longest pause, each run. The load
// itself (reading the files and the first anaglyph) is done before the clock
// starts: it is the load's time, not the depth's.

#include "app/photo_depth.h"
#include "bench_windows.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>

using namespace derovar;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_freeze LEFT RIGHT [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    BenchWindows w;
    AnsweringDialogs& dialogs = w.dialogs;
    TForm1& form = w.form();
    auto* depth = form.findChild<PhotoDepth*>();

    for (int run = 0; run < runs; ++run) {
        dialogs.files = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
        form.findChild<QAction*>(QStringLiteral("N3"))->trigger();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        while (depth->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 took = clock.elapsed();
        longest = std::max(longest, took - last);
        std::printf("depth found in %lld ms, %s; longest pause of the window thread %lld ms\n",
                    static_cast<long long>(took), depth->disparity() ? "found" : "none",
                    static_cast<long long>(longest));
    }
    return 0;
}
