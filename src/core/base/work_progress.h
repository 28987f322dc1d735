#pragma once
// How far a piece of work running on other threads has come, for a window that
// shows it. The work adds what it has done, from any of its threads; the window
// reads the fraction whenever it repaints. Nothing waits on anything.

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace derovar {

class WorkProgress {
public:
    // The amount of work in the units that add() counts; called before the work
    // reports anything.
    void set_total(std::int64_t total) { total_.store(std::max<std::int64_t>(total, 0), std::memory_order_relaxed); }
    void add(std::int64_t done) { done_.fetch_add(done, std::memory_order_relaxed); }
    // 0 before anything is done, 1 when everything is (also for work of no units).
    [[nodiscard]] double fraction() const {
        const std::int64_t total = total_.load(std::memory_order_relaxed);
        const std::int64_t done = done_.load(std::memory_order_relaxed);
        if (total == 0) return done > 0 ? 1.0 : 0.0;
        return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    }

private:
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> done_{0};
};

// Adds `done` to `progress` where there is one.
inline void report(WorkProgress* progress, std::int64_t done) {
    if (progress != nullptr) progress->add(done);
}

}  // namespace derovar
