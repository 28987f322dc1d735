#include "core/stereo/depth_order.h"

#include "core/base/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace derovar {

// Why this gives the exchange order.
//
// Pass i of the exchange sort carries a "holder" at position i: each later
// element that is smaller takes the holder's place at i and the old holder drops
// into the hole it left. For the segments of one depth v only the segments of
// smaller depth move them, and the order they end in is the order of a queue
// built while walking the unsorted list from the front:
//   - a segment of depth v joins the back of the queue;
//   - a segment of smaller depth moves the queue's front to its back;
//   - segments of greater depth do nothing.
// (A smaller segment, met by the pass whose holder is the first depth-v segment
// still unplaced, pulls that segment out of line and leaves it where it stood,
// behind all depth-v segments already seen.) The tests check this against the
// exchange sort itself on many random lists.
//
// So per depth v we need, between consecutive depth-v segments, the number of
// smaller segments passed: one sweep over the list with a Fenwick tree over the
// depths gives, for every segment, the number of smaller ones before it. The queue is
// kept as a cyclic sequence L with a front index f: joining the back inserts at
// position f, and r moves of the front are f := (f + r) mod |L|. The insertions
// are replayed backwards over a second Fenwick tree of free slots to place every
// element in L, and the queue reads L from f round to f - 1.

namespace {

class Fenwick {
public:
    void reset(std::size_t n) { tree_.assign(n + 1, 0); }
    // A 1 at each of the positions 0 .. n-1, built in linear time.
    void fill_ones(std::size_t n) {
        tree_.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int>(i & (~i + 1));
    }
    void add(std::size_t i, int delta) {
        for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // Sum over positions [0, i).
    [[nodiscard]] int prefix(std::size_t i) const {
        int s = 0;
        for (; i > 0; i -= i & (~i + 1)) s += tree_[i];
        return s;
    }
    // The position p with prefix(p) == rank and a 1 at p, for counts of 0 or 1:
    // the (rank + 1)-th set position.
    [[nodiscard]] std::size_t find(int rank) const {
        std::size_t pos = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < tree_.size() && tree_[pos + step] <= rank) {
                pos += step;
                rank -= tree_[pos];
            }
        }
        return pos;
    }

private:
    std::vector<int> tree_;
};

}  // namespace

void sort_segments(figure_list& segments) {
    const std::size_t n = segments.size();
    if (n < 2) return;

    // Positions grouped by depth, ascending depth, list order within a depth
    // (a counting sort over the depths that occur).
    int low = segments[0].z1, high = low;
    for (const r_figure& s : segments) low = std::min<int>(low, s.z1), high = std::max<int>(high, s.z1);
    const int depths = high - low + 1;
    std::vector<std::uint32_t> first(depths + 1, 0);
    for (const r_figure& s : segments) ++first[s.z1 - low + 1];
    for (int v = 0; v < depths; ++v) first[v + 1] += first[v];
    // One sweep in list order fills both, depth by depth: by_depth, the
    // positions; smaller_before, how many segments of smaller depth precede each.
    std::vector<std::uint32_t> by_depth;
    std::vector<int> smaller_before;
    reserve_large(by_depth, n);
    reserve_large(smaller_before, n);
    by_depth.resize(n);
    smaller_before.resize(n);
    {
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        Fenwick seen;  // count of each depth met so far
        seen.reset(depths);
        for (std::size_t p = 0; p < n; ++p) {
            const int v = segments[p].z1 - low;
            const std::uint32_t slot = fill[v]++;
            by_depth[slot] = static_cast<std::uint32_t>(p);
            smaller_before[slot] = seen.prefix(v);
            seen.add(v, 1);
        }
    }

    Fenwick free_slots;
    std::vector<int> insert_at;
    std::vector<std::uint32_t> cyclic;
    figure_list sorted;
    reserve_large(sorted, n);

    for (int v = 0; v < depths; ++v) {
        const std::uint32_t begin = first[v];
        const std::uint32_t end = first[v + 1];
        if (begin == end) continue;
        const int m = static_cast<int>(end - begin);
        const int smaller_total = static_cast<int>(begin);

        // Replay the queue on index positions: where each arrival was inserted
        // into L, and where the front finally stands.
        insert_at.resize(m);
        int f = 0;
        for (int k = 0; k < m; ++k) {
            insert_at[k] = f;
            f = (f + 1) % (k + 1);
            const int until = k + 1 < m ? smaller_before[begin + k + 1] : smaller_total;
            f = (f + (until - smaller_before[begin + k])) % (k + 1);
        }

        // Insertion k went to the insert_at[k]-th slot not taken by a later one.
        cyclic.resize(m);
        free_slots.fill_ones(m);
        for (int k = m - 1; k >= 0; --k) {
            const std::size_t slot = free_slots.find(insert_at[k]);
            cyclic[slot] = by_depth[begin + k];
            free_slots.add(slot, -1);
        }

        // Depth by depth in ascending order, so the result fills from the front.
        for (int i = f; i < m; ++i) sorted.push_back(segments[cyclic[i]]);
        for (int i = 0; i < f; ++i) sorted.push_back(segments[cyclic[i]]);
    }
    segments.swap(sorted);
}

}  // namespace derovar
