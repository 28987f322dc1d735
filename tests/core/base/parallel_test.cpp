#include "core/base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace derovar;

namespace {

TEST(RunParts, RunsEveryPartOnceTheLastOnTheCallingThread) {
    for (const std::size_t count : {0, 1, 2, 5, 16}) {
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> where(count);
        std::mutex m;
        run_parts(count, [&](std::size_t i) {
            ++runs[i];
            const std::lock_guard<std::mutex> lock(m);
            where[i] = std::this_thread::get_id();
        });
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(runs[i], 1) << "part " << i << " of " << count;
            if (i + 1 == count) {
                EXPECT_EQ(where[i], std::this_thread::get_id()) << "the last part, of " << count;
            } else {
                EXPECT_NE(where[i], std::this_thread::get_id()) << "part " << i << " of " << count;
            }
        }
    }
}

TEST(RunParts, RunsThePartsSideBySide) {
    // Each part waits until every part has begun: parts run one after another would
    // wait for ever, so the wait gives up after a while and says so.
    constexpr std::size_t kParts = 4;
    std::atomic<std::size_t> begun{0};
    std::atomic<bool> all_met{true};
    run_parts(kParts, [&](std::size_t) {
        ++begun;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (begun < kParts) {
            if (std::chrono::steady_clock::now() > give_up) {
                all_met = false;
                return;
            }
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(all_met);
}

TEST(RunParts, WaitsForEveryPartAndRethrowsTheFirstFailureInPartOrder) {
    std::atomic<int> finished{0};
    try {
        run_parts(5, [&](std::size_t i) {
            // The later failure is thrown first; the earlier part's is the one reported.
            if (i == 3) throw std::runtime_error("part 3");
            if (i == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                throw std::logic_error("part 1");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "part 1");
    }
    EXPECT_EQ(finished, 3) << "every part that did not fail ran to its end before the failure came back";
}

TEST(ThreadPolicy, CutsOnlyWorkWorthThreadsWhereThereAreCores) {
    constexpr WorkKind halves{100, 2}, per_core{100, 0};
    const struct {
        const char* desc;
        WorkKind kind;
        std::size_t size;
        unsigned cores;
        std::size_t parts;
    } cases[] = {
        {"small work stays on the calling thread", halves, 99, 8, 1},
        {"from the threshold on, the kind's parts", halves, 100, 8, 2},
        {"however many cores there are", halves, 1000000, 64, 2},
        {"one core: one part", halves, 1000000, 1, 1},
        {"a machine that does not say: one part", halves, 1000000, 0, 1},
        {"a part for every core", per_core, 100, 6, 6},
        {"every core, but one core is one part", per_core, 1000, 1, 1},
        {"empty work", per_core, 0, 8, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parts_for(c.kind, c.size, c.cores), c.parts) << c.desc;
    // The drawing's passes are a picture each, three however many cores.
    EXPECT_EQ(parts_for(kFiguresToDraw, 20000, 2), 3u);
    EXPECT_EQ(parts_for(kFiguresToDraw, 19999, 2), 1u);
}

TEST(ThreadPolicy, EvenPartsCoverEveryItemOnce) {
    for (const std::size_t size : {0, 1, 7, 100, 1001})
        for (const std::size_t parts : {1, 2, 3, 7, 16}) {
            EXPECT_EQ(part_begin(size, parts, 0), 0u);
            EXPECT_EQ(part_begin(size, parts, parts), size);
            for (std::size_t k = 0; k < parts; ++k) {
                const std::size_t n = part_begin(size, parts, k + 1) - part_begin(size, parts, k);
                EXPECT_GE(n, size / parts) << size << " in " << parts << ", part " << k;
                EXPECT_LE(n, size / parts + 1) << size << " in " << parts << ", part " << k;
            }
        }
    // Sizes whose products with k would not fit.
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(part_begin(kHuge, 3, 2), static_cast<std::size_t>(static_cast<unsigned __int128>(kHuge) * 2 / 3));
    EXPECT_EQ(part_begin(kHuge, 16, 16), kHuge);
}

}  // namespace
