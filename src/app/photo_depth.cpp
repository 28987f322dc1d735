#include "app/photo_depth.h"

#include "core/photo/alignment.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>

namespace derovar {

PhotoDepth::PhotoDepth(QObject* parent) : QObject(parent) {}

PhotoDepth::~PhotoDepth() {
    for (const std::unique_ptr<Job>& j : jobs_) j->cancel = true;
    for (const std::unique_ptr<Job>& j : jobs_)
        if (j->thread.joinable()) j->thread.join();
}

bool PhotoDepth::idle() const {
    return std::all_of(jobs_.begin(), jobs_.end(), [](const std::unique_ptr<Job>& j) { return j->done.load(); });
}

void PhotoDepth::reap() {
    std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) {
        if (!j->done) return false;
        if (j->thread.joinable()) j->thread.join();
        return true;
    });
}

void PhotoDepth::cancel() {
    for (const std::unique_ptr<Job>& j : jobs_) j->cancel = true;
    ++generation_;
    running_ = false;
    disparity_.reset();
    reap();
}

void PhotoDepth::start(const Raster& left, const Raster& right) {
    cancel();
    auto job = std::make_unique<Job>();
    Job* j = job.get();
    // What the job tells reaches this object through its event queue, and is
    // dropped there when a newer job has started meanwhile. The destructor waits
    // for the threads, so nothing is posted to an object that is gone.
    const std::uint64_t generation = generation_;
    const QPointer<PhotoDepth> self(this);
    const std::function<void(std::function<void()>)> post = [this, self, generation](std::function<void()> what) {
        QMetaObject::invokeMethod(
            this,
            [this, self, generation, what = std::move(what)] {
                if (self && generation == generation_) what();
            },
            Qt::QueuedConnection);
    };
    j->thread = std::thread([this, j, post, l = left, r = right] {
        int shown = -1;
        // Finding the range is the first tenth of the work, the matching the rest.
        const auto tell = [&](int percent) {
            if (percent == shown) return;
            shown = percent;
            post([this, percent] { emit progress(percent); });
        };
        const PhotoProgress progress{[&](int percent) { tell(10 + percent * 9 / 10); }, &j->cancel};
        try {
            tell(0);
            const DisparityRange range = range_from_matches(rectified_matches(l, r));
            auto d = std::make_shared<PairDisparity>(compute_disparity(l, r, range, progress));
            post([this, d] {
                disparity_ = std::move(*d);
                running_ = false;
                emit finished();
            });
        } catch (const Cancelled&) {
        } catch (const std::exception& e) {
            const QString why = QString::fromStdString(e.what());
            post([this, why] {
                running_ = false;
                emit failed(why);
            });
        }
        j->done = true;
    });
    jobs_.push_back(std::move(job));
    running_ = true;
}

}  // namespace derovar
