// The README's picture of a stereo photograph in the main window: the real
// windows (offscreen) load a pair through "загрузить стереопару", align it with
// "выровнять стереопару", wait for its depth and show the 3D cursor at (X, Y) at
// depth Z; the main window is then saved as a picture.
//
//   photo_window_shot DATA LEFT RIGHT X Y Z OUT.png
//
// DATA is the program's data folder (for the cursor's pictures).

#include "app/photo_depth.h"
#include "app/picture_view.h"
#include "bench_windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <cstdio>
#include <deque>

using namespace derovar;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 8) {
        std::fprintf(stderr, "usage: photo_window_shot DATA LEFT RIGHT X Y Z OUT.png\n");
        return 2;
    }
    BenchWindows w(QString::fromLocal8Bit(argv[1]), {"users.set", "sett.set", "cursorw.bmp", "cursorb.bmp"});
    AnsweringDialogs& dialogs = w.dialogs;
    TForm1& form = w.form();
    form.resize(760, 560);
    QCoreApplication::processEvents();
    auto* depth = form.findChild<PhotoDepth*>();

    dialogs.files = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    form.findChild<QAction*>(QStringLiteral("N3"))->trigger();
    form.findChild<QAction*>(QStringLiteral("align1"))->trigger();
    std::printf("%s\n", qPrintable(form.status(1)));  // the residual, until the read-out takes its place
    while (depth->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!depth->disparity()) return 1;

    form.CB1->click();
    w.model.view.cursor_z = static_cast<std::int16_t>(std::atoi(argv[6]));
    const QPointF at(std::atoi(argv[4]), std::atoi(argv[5]));
    QMouseEvent move(QEvent::MouseMove, at, form.i_iv->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.i_iv, &move);
    QCoreApplication::processEvents();
    return form.grab().save(QString::fromLocal8Bit(argv[7])) ? 0 : 1;
}
