#pragma once
// When work is worth threads, how it is cut into parts, and the running of those
// parts side by side: the one place the core decides about threads. A caller
// states what kind of work it has and how much; parts_for says into how many
// parts to cut it, part_begin where each begins, and run_parts runs them.

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace derovar {

// The cores this process may run on (its CPU affinity, which taskset and
// container limits narrow), at least 1.
inline unsigned available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1U);
}

// A kind of work: the size, in that work's own items, from which it is cut into
// parts, and into how many. Starting and joining a thread costs some tens of
// microseconds and a core's caches; below these sizes the work takes a few
// milliseconds on one thread and threads gain nothing worth having (measured with
// the benchmarks in bench/).
struct WorkKind {
    std::size_t threads_from;  // the smallest size worth threads
    std::size_t parts;         // parts from that size on; 0: one for every core
};

// Rows of a scene resolved into figures (figure assembly), in two halves.
inline constexpr WorkKind kSceneRows{100000, 2};
// Depth slices placed in depth order, in two halves of the depths.
inline constexpr WorkKind kDepthSlices{100000, 2};
// Figures drawn into the flat, left and right pictures, a picture to a part: three
// even on two cores, as the system shares the cores among them, so the drawing
// ends after about half its work instead of the two thirds of one thread drawing
// both eyes' pictures.
inline constexpr WorkKind kFiguresToDraw{20000, 3};
// Pixels composed by a method that computes every one (grey, half-colour, Dubois),
// in bands of rows, a band for every core. Copying and the colour method keep up
// with the disk on one core and count as no such work.
inline constexpr WorkKind kComputedPixels{1 << 18, 0};
// Pixels filtered and compressed into a PNG file, in bands of rows, a band for
// every core.
inline constexpr WorkKind kEncodedPixels{1 << 18, 0};

// Into how many parts `size` items of work of `kind` are cut: one (the calling
// thread alone) below kind.threads_from or where the process has fewer than two
// cores, kind.parts otherwise.
constexpr std::size_t parts_for(const WorkKind& kind, std::size_t size, unsigned cores = available_cores()) {
    if (size < kind.threads_from || cores < 2) return 1;
    return kind.parts == 0 ? cores : kind.parts;
}

// Where part k (0 <= k <= parts) of work of `size` items cut into `parts` even
// parts begins: size * k / parts, so part k is [part_begin(k), part_begin(k + 1)),
// the parts cover every item once and their sizes differ by one at most.
constexpr std::size_t part_begin(std::size_t size, std::size_t parts, std::size_t k) {
    // size * k / parts without forming size * k, which could overflow.
    return size / parts * k + size % parts * k / parts;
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
