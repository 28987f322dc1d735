#include "core/stereo/depth_order.h"
#include "support/plain_order.h"

#include <gtest/gtest.h>

#include <random>

using namespace derovar;

namespace {

// A segment told apart from others of its depth by x1.
r_figure at(std::int16_t depth, std::int16_t tag) { return {kLine, tag, 0, 0, 0, 0, 0, depth, 0, 1}; }

std::vector<int> tags(const figure_list& list) {
    std::vector<int> t;
    for (const r_figure& s : list) t.push_back(s.x1);
    return t;
}

}  // namespace

TEST(SortSegments, EqualDepthsEndAsTheExchangeSortLeavesThem) {
    const struct {
        const char* desc;
        figure_list in;
        std::vector<int> out;
    } cases[] = {
        {"5a 5b 3 -> 3 b a", {at(5, 1), at(5, 2), at(3, 3)}, {3, 2, 1}},
        {"5a 3 5b -> 3 a b", {at(5, 1), at(3, 3), at(5, 2)}, {3, 1, 2}},
        {"empty", {}, {}},
        {"negative depths", {at(-1, 1), at(-7, 2), at(-1, 3), at(-32768, 4), at(32767, 5)}, {4, 2, 3, 1, 5}},
    };
    for (const auto& c : cases) {
        figure_list list = c.in;
        sort_segments(list);
        EXPECT_EQ(tags(list), c.out) << c.desc;
    }
}

TEST(SortSegments, EqualsTheExchangeSortOnRandomLists) {
    std::mt19937 rng(2024);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 6000; ++round) {
        const int n = pick(0, round < 5000 ? 12 : 120);
        const int depths = pick(1, n < 20 ? 4 : 30);
        const int base = pick(-32768, 32767 - depths);
        figure_list list;
        for (int i = 0; i < n; ++i)
            list.push_back(at(static_cast<std::int16_t>(base + pick(0, depths - 1)), static_cast<std::int16_t>(i)));
        figure_list fast = list;
        sort_segments(fast);
        plain::sort_segments(list);
        ASSERT_EQ(fast, list) << "round " << round;
    }
}

// Lists as sliced lines give them: runs of depths a step apart, up or down, over a
// range wider than the blocks the depth counts are kept in.
TEST(SortSegments, EqualsTheExchangeSortOnSlicedLines) {
    std::mt19937 rng(2026);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        const int spread = pick(1, 1500);
        // Now and then a longer list, placed in two, three or four parts side by side.
        const bool long_list = round % 50 == 0;
        figure_list list;
        for (int line = long_list ? 300 : pick(1, 12); line > 0; --line) {
            const int length = pick(1, 40), step = pick(0, 1) == 0 ? 1 : -1;
            int z = pick(-30000, -30000 + spread);
            for (int k = 0; k < length; ++k, z += step)
                list.push_back(at(static_cast<std::int16_t>(z), static_cast<std::int16_t>(list.size())));
        }
        figure_list fast = list;
        sort_segments(fast, long_list ? 2 + round / 50 % 3 : 1);
        plain::sort_segments(list);
        ASSERT_EQ(fast, list) << "round " << round;
    }
}
