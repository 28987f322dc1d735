#include "app/off_thread.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace derovar {

void run_off_thread(const std::function<void(WorkProgress&)>& work, QProgressBar* bar) {
    WorkProgress progress;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    const auto run = [&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // Queued: the loop quits once it runs, also when the work ends first.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    };

    const int minimum = bar->minimum(), maximum = bar->maximum(), value = bar->value();
    constexpr int kSteps = 1000;
    const auto show = [&] {
        const double f = progress.fraction();
        if (f <= 0.0) {
            bar->setRange(0, 0);  // busy: nothing reported yet, or nothing to report
        } else {
            bar->setRange(0, kSteps);
            bar->setValue(static_cast<int>(f * kSteps));
        }
    };
    QTimer timer;
    timer.setInterval(40);
    QObject::connect(&timer, &QTimer::timeout, &loop, show);

    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: the work runs here, as it always did
    }
    if (worker.joinable()) {
        show();
        timer.start();
        // Returns when the work ends, or early when the program is quitting; either
        // way the work finishes before the command goes on.
        if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
        timer.stop();
    }
    bar->setRange(minimum, maximum);
    bar->setValue(value);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace derovar
