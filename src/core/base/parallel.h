#pragma once
// Independent parts of one piece of work, run side by side.

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace derovar {

// Below this many pixels a picture's work runs on the calling thread alone:
// starting a thread costs more than it saves.
inline constexpr long long kPixelsWorthThreads = 1 << 18;

// The cores this process may run on (its CPU affinity, which taskset and
// container limits narrow), at least 1.
inline int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

// Runs task(0) .. task(count - 1), all but the last on threads of their own and the
// last on the calling thread; a part whose thread cannot be started runs on the
// calling thread too. Returns when every part is done, rethrowing the exception of
// the first part (in their order) that threw one.
template <class Task>
void run_parts(std::size_t count, Task&& task) {
    std::vector<std::exception_ptr> failures(count);
    auto part = [&task, &failures](std::size_t i) {
        try {
            task(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count);
    std::vector<std::size_t> here;
    here.reserve(count);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        try {
            threads.emplace_back(part, i);
        } catch (const std::system_error&) {
            here.push_back(i);
        }
    }
    if (count > 0) here.push_back(count - 1);
    for (const std::size_t i : here) part(i);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

}  // namespace derovar
