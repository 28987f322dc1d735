#include "core/stereo/figures.h"

#include "core/base/large_buffer.h"
#include "core/base/parallel.h"

#include "core/base/cp1251.h"
#include "core/stereo/geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace derovar {

namespace {

using name_key = std::uint64_t;

name_key key_of(std::int16_t a, std::int16_t b, std::int16_t c) {
    return (static_cast<name_key>(static_cast<std::uint16_t>(a)) << 32) |
           (static_cast<name_key>(static_cast<std::uint16_t>(b)) << 16) | static_cast<std::uint16_t>(c);
}

struct Position {
    std::int16_t x = 0, y = 0, z = 0;
    [[nodiscard]] bool complete() const { return x != 0 && y != 0 && z != 0; }
};

int vertex_count(std::int16_t kind) { return kind == kDot ? 1 : kind == kLine ? 2 : 3; }

// The named points by name, in row order: an open-addressing table from a name to
// its first point, and each point linked to the next of the same name. Nothing is
// allocated per name, so scenes of millions of distinct names index quickly.
// Points are numbered in row order (a scene has far fewer than 2^32 rows: its file
// alone would take 128 GiB).
class PointIndex {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Point {
        Position at;
        std::uint32_t next = kNone;  // the next point of the same name
    };

    explicit PointIndex(const a_pole_s& objects) {
        std::size_t count = 0;
        for (const r_object& p : objects) count += p.kind == kNamedPoint;
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        reserve_large(slots_, size);
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        reserve_large(points_, count);
        for (std::size_t j = 0; j < objects.size(); ++j) {
            if (j + kAhead < objects.size() && objects[j + kAhead].kind == kNamedPoint) {
                const r_object& ahead = objects[j + kAhead];
                prefetch_slot(key_of(ahead.x2, ahead.y2, ahead.z2));
            }
            const r_object& p = objects[j];
            if (p.kind != kNamedPoint) continue;
            const auto number = static_cast<std::uint32_t>(points_.size());
            points_.push_back({{p.x1, p.y1, p.z1}});
            Slot& slot = slot_of(key_of(p.x2, p.y2, p.z2));
            if (slot.first == kNone) {
                slot.key = key_of(p.x2, p.y2, p.z2);
                slot.first = number;
            } else {
                points_[slot.last].next = number;
            }
            slot.last = number;
        }
    }

    // The first point of `name`, or kNone.
    [[nodiscard]] std::uint32_t first(name_key name) const { return slots_[position(name)].first; }

    // Names met in row order sit at random places of tables far larger than the
    // caches, so each look-up would wait for memory in turn. Asking for the slot
    // of a name some rows ahead, and for its first point a few rows later, lets
    // those waits overlap. kAhead rows ahead the slot is fetched, kAhead / 2 the point.
    static constexpr std::size_t kAhead = 16;
    void prefetch_slot(name_key name) const { __builtin_prefetch(&slots_[home(name)]); }
    void prefetch_first(name_key name) const {
        const std::uint32_t p = first(name);
        if (p != kNone) __builtin_prefetch(&points_[p]);
    }
    [[nodiscard]] const Point& point(std::uint32_t number) const { return points_[number]; }

private:
    struct Slot {
        name_key key = 0;
        std::uint32_t first = kNone;  // kNone: an empty slot
        std::uint32_t last = kNone;
    };
    // Where `name` is, or the empty slot where it would go.
    [[nodiscard]] std::size_t home(name_key name) const {
        return static_cast<std::size_t>((name * 0x9E3779B97F4A7C15ULL) >> 20) & mask_;
    }
    [[nodiscard]] std::size_t position(name_key name) const {
        std::size_t i = home(name);
        while (slots_[i].first != kNone && slots_[i].key != name) i = (i + 1) & mask_;
        return i;
    }
    Slot& slot_of(name_key name) { return slots_[position(name)]; }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<Point> points_;
};

// The vertices a figure with these names ends with. Between two rows carrying
// one of the names nothing changes, so it is enough to step through those rows
// in order (a merge of at most three lists in row order) and stop at the first
// after which every vertex is complete; without one, each vertex keeps the last
// point of its name. `steps` counts the rows stepped through.
std::array<Position, 3> resolve(const PointIndex& index, const std::array<name_key, 3>& names, int count,
                                std::size_t& steps) {
    std::array<std::uint32_t, 3> next{PointIndex::kNone, PointIndex::kNone, PointIndex::kNone};
    std::array<Position, 3> at{};
    for (int k = 0; k < count; ++k) next[k] = index.first(names[k]);
    for (steps = 0;; ++steps) {
        const std::uint32_t row = std::min({next[0], next[1], next[2]});
        if (row == PointIndex::kNone) return at;
        for (int k = 0; k < count; ++k)
            if (next[k] == row) {
                at[k] = index.point(row).at;
                next[k] = index.point(row).next;
            }
        bool complete = true;
        for (int k = 0; k < count; ++k) complete = complete && at[k].complete();
        if (complete) return at;
    }
}

struct NamesHash {
    std::size_t operator()(const std::array<name_key, 4>& k) const {
        std::uint64_t h = 0;
        for (const name_key v : k) h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

}  // namespace

namespace {

// Whether row r gives a figure: every figure row does, a named point when it has a size.
bool gives_figure(const r_object& r) { return r.kind != kNamedPoint || r.z3 != 0; }

// The figures of rows [begin, end) into `out`, in row order.
void assemble_rows(const PointIndex& index, const a_pole_s& objects, std::size_t begin, std::size_t end,
                   r_figure* out) {
    // Figures naming the same vertices in the same kind resolve alike. Most names
    // resolve in a step or two; those that take longer (many points of one name
    // with zero coordinates) are remembered, so none is walked twice.
    constexpr std::size_t kRemembered = 8;
    std::unordered_map<std::array<name_key, 4>, std::array<Position, 3>, NamesHash> resolved;

    auto names_of = [](const r_object& r) {
        const int count = vertex_count(r.kind);
        std::array<name_key, 3> names{key_of(r.x1, r.y1, r.z1), key_of(r.x2, r.y2, r.z2), key_of(r.x3, r.y3, r.z3)};
        for (int k = count; k < 3; ++k) names[k] = 0;
        return std::pair{names, count};
    };
    constexpr std::size_t kAhead = PointIndex::kAhead;
    for (std::size_t j = begin; j < end; ++j) {
        if (j + kAhead < end && objects[j + kAhead].kind != kNamedPoint) {
            const auto [names, count] = names_of(objects[j + kAhead]);
            for (int k = 0; k < count; ++k) index.prefetch_slot(names[k]);
        }
        if (j + kAhead / 2 < end && objects[j + kAhead / 2].kind != kNamedPoint) {
            const auto [names, count] = names_of(objects[j + kAhead / 2]);
            for (int k = 0; k < count; ++k) index.prefetch_first(names[k]);
        }
        const r_object& r = objects[j];
        if (r.kind == kNamedPoint) {
            if (r.z3 != 0) *out++ = {kNamedPoint, r.x1, r.x2, r.x3, r.y1, r.y2, r.y3, r.z1, r.z2, r.z3};
            continue;
        }
        const auto [names, count] = names_of(r);
        const std::array<name_key, 4> memo_key{names[0], names[1], names[2], static_cast<name_key>(count)};
        std::array<Position, 3> v;
        const auto it = resolved.empty() ? resolved.end() : resolved.find(memo_key);
        if (it != resolved.end()) {
            v = it->second;
        } else {
            std::size_t steps = 0;
            v = resolve(index, names, count, steps);
            if (steps > kRemembered) resolved.emplace(memo_key, v);
        }

        r_figure f;
        f.kind = r.kind;
        f.x1 = v[0].x, f.y1 = v[0].y, f.z1 = v[0].z;
        f.x2 = v[1].x, f.y2 = v[1].y, f.z2 = v[1].z;
        f.x3 = v[2].x, f.y3 = v[2].y, f.z3 = v[2].z;
        if (r.kind == kDot || r.kind == kLine) f.z3 = r.z3;
        *out++ = f;
    }
}

}  // namespace

figure_list assemble_figures(const a_pole_s& objects) {
    const PointIndex index(objects);
    // The rows resolve independently once the index stands, so a long scene is cut
    // into parts resolved side by side, each writing its figures where the figures
    // of the rows before it end.
    const std::size_t n = objects.size(), parts = parts_for(kSceneRows, n);
    auto row = [&](std::size_t k) { return part_begin(n, parts, k); };
    std::vector<std::size_t> at(parts + 1, 0);
    for (std::size_t k = 0; k < parts; ++k)
        at[k + 1] = at[k] + static_cast<std::size_t>(
                                std::count_if(objects.begin() + static_cast<std::ptrdiff_t>(row(k)),
                                              objects.begin() + static_cast<std::ptrdiff_t>(row(k + 1)), gives_figure));
    figure_list figures;
    reserve_large(figures, at[parts]);
    figures.resize(at[parts]);
    run_parts(parts, [&](std::size_t k) { assemble_rows(index, objects, row(k), row(k + 1), figures.data() + at[k]); });
    return figures;
}

std::size_t row_of_figure(const a_pole_s& objects, std::size_t figure) {
    std::size_t row = 0;
    for (std::size_t seen = 0; row < objects.size(); ++row)
        if (gives_figure(objects[row]) && seen++ == figure) break;
    return row;
}

QString label_text(const r_figure& f) {
    QString text;
    for (const std::int16_t v : {f.x2, f.y2, f.z2, f.x3, f.y3}) text += pair_text(v);
    return text;
}

void slice_line(const r_figure& f, figure_list& out) {
    const int n = std::abs(f.z2 - f.z1);
    const int step = f.z2 > f.z1 ? 1 : -1;
    const std::int64_t dx = f.x2 - f.x1;
    const std::int64_t dy = f.y2 - f.y1;
    // k dx / (n + 1) is a ratio of exact integers, so truncating the integer
    // quotient is Trunc of the real one. Every start lies between the two ends
    // and fits the 16-bit fields.
    auto start_x = [&](int k) { return static_cast<std::int16_t>(f.x1 + k * dx / (n + 1)); };
    auto start_y = [&](int k) { return static_cast<std::int16_t>(f.y1 + k * dy / (n + 1)); };
    for (int k = 0; k <= n; ++k) {
        r_figure s;
        s.kind = kLine;
        s.z3 = f.z3;
        s.z1 = static_cast<std::int16_t>(f.z1 + step * k);
        s.x1 = start_x(k);
        s.y1 = start_y(k);
        if (k < n) {
            s.x2 = start_x(k + 1);
            s.y2 = start_y(k + 1);
        } else {
            s.x2 = f.x2;
            s.y2 = f.y2;
            s.z2 = f.z2;
        }
        out.push_back(s);
    }
}

figure_list build_segments(const figure_list& figures, std::int32_t d) {
    // Lines may add up to millions of slices: size the list once instead of
    // letting it grow (each growth copies it and touches fresh memory).
    std::size_t count = 0;
    for (const r_figure& f : figures) {
        if (!figure_in_range(f, d)) continue;
        if (f.kind == kNamedPoint || f.kind == kDot)
            ++count;
        else if (f.kind == kLine && f.z3 != 0)
            count += static_cast<std::size_t>(std::abs(f.z2 - f.z1)) + 1;
    }
    figure_list segments;
    reserve_large(segments, count);
    for (const r_figure& f : figures) {
        if (!figure_in_range(f, d)) continue;
        switch (f.kind) {
        case kNamedPoint: segments.push_back(f); break;
        case kDot: segments.push_back({kDot, f.x1, f.x1, 0, f.y1, f.y1, 0, f.z1, f.z1, f.z3}); break;
        case kLine:
            if (f.z3 != 0) slice_line(f, segments);
            break;
        default: break;
        }
    }
    return segments;
}

}  // namespace derovar
