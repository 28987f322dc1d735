#pragma once
// The depth of a loaded stereo photograph, computed off the window thread: the
// disparities of the pair (core/photo), from which the window makes the depth
// codes of the 3D cursor for its viewer and the sliders' shift. The window stays
// responsive meanwhile; a new computation, or cancel(), calls off the one running,
// whose result is then dropped.

#include "core/photo/disparity.h"
#include "core/raster/raster.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace derovar {

class PhotoDepth : public QObject {
    Q_OBJECT
public:
    explicit PhotoDepth(QObject* parent = nullptr);
    // Calls off what runs and waits for its thread, which stops at its next step.
    ~PhotoDepth() override;

    // Starts on copies of the pair; what ran before is called off and its
    // disparity forgotten.
    void start(const Raster& left, const Raster& right);
    // Calls off what runs and forgets the disparity: the pictures it was for are gone.
    void cancel();

    // Whether a computation's result is still to come.
    [[nodiscard]] bool running() const { return running_; }
    // Whether every thread started has ended, also those called off.
    [[nodiscard]] bool idle() const;
    // The disparities of the pair last started, once found.
    [[nodiscard]] const std::optional<PairDisparity>& disparity() const { return disparity_; }

signals:
    // On the window thread, in increasing steps from 0 to 100.
    void progress(int percent);
    // The disparity is ready.
    void finished();
    // No depth could be found for the pair (too little detail, pictures that do
    // not match); `why` says so in one line.
    void failed(const QString& why);

private:
    struct Job {
        std::atomic<bool> cancel = false;
        std::atomic<bool> done = false;
        std::thread thread;
    };
    // Joins the threads of jobs that have ended.
    void reap();

    std::vector<std::unique_ptr<Job>> jobs_;
    std::uint64_t generation_ = 0;  // of the job whose result is wanted
    bool running_ = false;
    std::optional<PairDisparity> disparity_;
};

}  // namespace derovar
