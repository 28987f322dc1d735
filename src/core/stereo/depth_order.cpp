#include "core/stereo/depth_order.h"

#include "core/base/large_buffer.h"
#include "core/base/parallel.h"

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
// smaller segments passed: one sweep over the list, counting the depths met so
// far, gives for every segment the number of smaller ones before it. The queue is
// kept as a cyclic sequence L with a front index f: joining the back inserts at
// position f, and r moves of the front are f := (f + r) mod |L|. The insertions
// are replayed backwards over a Fenwick tree of free slots to place every
// element in L, and the queue reads L from f round to f - 1.

namespace {

// How many of the depths met so far are smaller than a depth: a count per depth
// and per block of 256 depths. Adding costs two increments, asking at most 256
// block counts and 255 depth counts summed, which run in vector registers. The
// sweep below rarely asks: slices of one line follow each other a depth apart,
// and from one depth to the next the answer changes by a single count.
class DepthCounts {
public:
    explicit DepthCounts(int depths)
        : per_depth_(static_cast<std::size_t>(depths), 0),
          per_block_(static_cast<std::size_t>(depths) / kBlock + 1, 0) {}
    void add(int v) {
        ++per_depth_[static_cast<std::size_t>(v)];
        ++per_block_[static_cast<std::size_t>(v) / kBlock];
    }
    [[nodiscard]] int count(int v) const { return static_cast<int>(per_depth_[static_cast<std::size_t>(v)]); }
    [[nodiscard]] int smaller(int v) const {
        const std::size_t block = static_cast<std::size_t>(v) / kBlock;
        std::uint32_t s = 0;
        for (std::size_t b = 0; b < block; ++b) s += per_block_[b];
        for (std::size_t d = block * kBlock; d < static_cast<std::size_t>(v); ++d) s += per_depth_[d];
        return static_cast<int>(s);
    }

private:
    static constexpr std::size_t kBlock = 256;
    std::vector<std::uint32_t> per_depth_, per_block_;
};

class Fenwick {
public:
    // A 1 at each of the positions 0 .. n-1, built in linear time.
    void fill_ones(std::size_t n) {
        tree_.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int>(i & (~i + 1));
    }
    void add(std::size_t i, int delta) {
        for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // The position p with rank ones before it and a 1 at p, for counts of 0 or 1:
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

namespace {

// The list grouped by depth (a counting sort over the depths that occur): for
// depth v (counted from the lowest), first[v] is the place in the result of its
// first segment (first[depths] the list's length), and places first[v] onwards of
// by_depth hold its segments' positions in the list, in list order, and those of
// smaller_before how many segments of smaller depth precede each in the list.
struct DepthGroups {
    int depths = 0;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> by_depth;
    std::vector<int> smaller_before;
};

DepthGroups group_by_depth(const figure_list& segments) {
    const std::size_t n = segments.size();
    DepthGroups g;
    int low = segments[0].z1, high = low;
    for (const r_figure& s : segments) low = std::min<int>(low, s.z1), high = std::max<int>(high, s.z1);
    g.depths = high - low + 1;
    g.first.assign(static_cast<std::size_t>(g.depths) + 1, 0);
    for (const r_figure& s : segments) ++g.first[s.z1 - low + 1];
    for (int v = 0; v < g.depths; ++v) g.first[v + 1] += g.first[v];
    // One sweep in list order fills both, depth by depth.
    reserve_large(g.by_depth, n);
    reserve_large(g.smaller_before, n);
    g.by_depth.resize(n);
    g.smaller_before.resize(n);
    std::vector<std::uint32_t> fill(g.first.begin(), g.first.end() - 1);
    DepthCounts seen(g.depths);
    int last = -2, last_smaller = 0;  // the depth before and its count of smaller ones
    for (std::size_t p = 0; p < n; ++p) {
        const int v = segments[p].z1 - low;
        const std::uint32_t slot = fill[v]++;
        g.by_depth[slot] = static_cast<std::uint32_t>(p);
        // Adding at `last` left the count of depths below `last` as it was.
        const int smaller = v == last       ? last_smaller
                            : v == last + 1 ? last_smaller + seen.count(last)
                            : v == last - 1 ? last_smaller - seen.count(v)
                                            : seen.smaller(v);
        g.smaller_before[slot] = smaller;
        seen.add(v);
        last = v;
        last_smaller = smaller;
    }
    return g;
}

// The queue of one depth's m segments replayed on index positions: where each
// arrival was inserted into L (insert_at), and where the front finally stands
// (returned). `smaller_before` holds the counts of the m segments, `smaller_total`
// the count of all segments of smaller depth.
int replay_queue(const int* smaller_before, int m, int smaller_total, std::vector<int>& insert_at) {
    insert_at.resize(static_cast<std::size_t>(m));
    int f = 0;
    for (int k = 0; k < m; ++k) {
        insert_at[k] = f;
        // f < k + 1 here, so the front's step past the newcomer needs no division;
        // nor do most moves, which are shorter than the queue.
        const int size = k + 1;
        if (++f == size) f = 0;
        const int until = k + 1 < m ? smaller_before[k + 1] : smaller_total;
        const int moves = until - smaller_before[k];
        f = moves < size ? (f + moves >= size ? f + moves - size : f + moves) : (f + moves) % size;
    }
    return f;
}

// The cyclic sequence L of one depth's segments (their list positions) from the
// insertions the replay found.
void build_cyclic(const std::vector<int>& insert_at, const std::uint32_t* positions, int m,
                  std::vector<std::uint32_t>& cyclic, Fenwick& free_slots) {
    constexpr int kShortQueue = 96;
    if (m <= kShortQueue) {
        // A short queue is built by inserting as the queue did: a few words moved
        // each time cost less than the tree's unpredictable branches.
        cyclic.clear();
        for (int k = 0; k < m; ++k) cyclic.insert(cyclic.begin() + insert_at[k], positions[k]);
        return;
    }
    // Insertion k went to the insert_at[k]-th slot not taken by a later one.
    cyclic.resize(static_cast<std::size_t>(m));
    free_slots.fill_ones(static_cast<std::size_t>(m));
    for (int k = m - 1; k >= 0; --k) {
        const std::size_t slot = free_slots.find(insert_at[k]);
        cyclic[slot] = positions[k];
        free_slots.add(slot, -1);
    }
}

// The segments of depths [from, to) to their places in `out`.
void place_depths(const figure_list& segments, const DepthGroups& g, int from, int to, r_figure* out) {
    Fenwick free_slots;
    std::vector<int> insert_at;
    std::vector<std::uint32_t> cyclic;
    for (int v = from; v < to; ++v) {
        const std::uint32_t begin = g.first[v];
        const int m = static_cast<int>(g.first[v + 1] - begin);
        if (m == 0) continue;
        const int f = replay_queue(g.smaller_before.data() + begin, m, static_cast<int>(begin), insert_at);
        build_cyclic(insert_at, g.by_depth.data() + begin, m, cyclic, free_slots);
        // The queue reads L from the front round to the place before it. The segments
        // of one depth lie scattered over a list far larger than the caches: each is
        // asked for a few places ahead, so that the waits overlap.
        std::rotate(cyclic.begin(), cyclic.begin() + f, cyclic.end());
        constexpr int kAhead = 8;
        for (int i = 0; i < m; ++i) {
            if (i + kAhead < m) __builtin_prefetch(&segments[cyclic[i + kAhead]]);
            out[begin + static_cast<std::uint32_t>(i)] = segments[cyclic[i]];
        }
    }
}

}  // namespace

void sort_segments(figure_list& segments, std::size_t parts) {
    const std::size_t n = segments.size();
    if (n < 2) return;
    const DepthGroups groups = group_by_depth(segments);
    figure_list sorted;
    reserve_large(sorted, n);
    sorted.resize(n);
    // Depths are independent, so a long list is placed in parts side by side. Part
    // k holds the depths whose segments begin in the k-th even part of the result:
    // from the last depth at or before that part's first place.
    if (parts == 0) parts = parts_for(kDepthSlices, n);
    const std::vector<std::uint32_t>& first = groups.first;
    std::vector<int> from(parts + 1, groups.depths);
    for (std::size_t k = 0; k < parts; ++k)
        from[k] = k == 0 ? 0
                         : static_cast<int>(std::upper_bound(first.begin(), first.end(), part_begin(n, parts, k)) -
                                            first.begin()) -
                               1;
    run_parts(parts, [&](std::size_t k) { place_depths(segments, groups, from[k], from[k + 1], sorted.data()); });
    segments.swap(sorted);
}

}  // namespace derovar
