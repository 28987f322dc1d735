#include "core/stereo/figures.h"

#include "core/base/large_buffer.h"

#include "core/base/cp1251.h"
#include "core/stereo/geometry.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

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

// The rows of the named points, by name, in row order.
class PointIndex {
public:
    explicit PointIndex(const a_pole_s& objects) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const r_object& p = objects[i];
            if (p.kind != kNamedPoint) continue;
            rows_[key_of(p.x2, p.y2, p.z2)].push_back({i, {p.x1, p.y1, p.z1}});
        }
    }

    struct Row {
        std::size_t index;
        Position at;
    };
    const std::vector<Row>* rows(name_key name) const {
        const auto it = rows_.find(name);
        return it == rows_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<name_key, std::vector<Row>> rows_;
};

// The vertices a figure with these names ends with. Between two rows carrying
// one of the names nothing changes, so it is enough to step through those rows
// in order (a merge of at most three sorted lists) and stop at the first after
// which every vertex is complete; without one, each vertex keeps the last point
// of its name.
std::array<Position, 3> resolve(const PointIndex& index, const std::array<name_key, 3>& names, int count) {
    std::array<const std::vector<PointIndex::Row>*, 3> lists{};
    std::array<std::size_t, 3> next{};
    std::array<Position, 3> at{};
    for (int k = 0; k < count; ++k) lists[k] = index.rows(names[k]);

    for (;;) {
        std::size_t row = SIZE_MAX;
        for (int k = 0; k < count; ++k)
            if (lists[k] && next[k] < lists[k]->size()) row = std::min(row, (*lists[k])[next[k]].index);
        if (row == SIZE_MAX) return at;
        for (int k = 0; k < count; ++k)
            if (lists[k] && next[k] < lists[k]->size() && (*lists[k])[next[k]].index == row)
                at[k] = (*lists[k])[next[k]++].at;
        bool complete = true;
        for (int k = 0; k < count; ++k) complete = complete && at[k].complete();
        if (complete) return at;
    }
}

}  // namespace

figure_list assemble_figures(const a_pole_s& objects) {
    const PointIndex index(objects);
    // Every figure naming the same vertices in the same kind resolves alike.
    std::map<std::array<name_key, 4>, std::array<Position, 3>> resolved;

    figure_list figures;
    figures.reserve(objects.size());
    for (const r_object& r : objects) {
        if (r.kind == kNamedPoint) {
            if (r.z3 != 0) figures.push_back({kNamedPoint, r.x1, r.x2, r.x3, r.y1, r.y2, r.y3, r.z1, r.z2, r.z3});
            continue;
        }
        const int count = vertex_count(r.kind);
        std::array<name_key, 3> names{key_of(r.x1, r.y1, r.z1), key_of(r.x2, r.y2, r.z2), key_of(r.x3, r.y3, r.z3)};
        for (int k = count; k < 3; ++k) names[k] = 0;
        const std::array<name_key, 4> memo_key{names[0], names[1], names[2], static_cast<name_key>(count)};
        auto it = resolved.find(memo_key);
        if (it == resolved.end()) it = resolved.emplace(memo_key, resolve(index, names, count)).first;
        const auto& v = it->second;

        r_figure f;
        f.kind = r.kind;
        f.x1 = v[0].x, f.y1 = v[0].y, f.z1 = v[0].z;
        f.x2 = v[1].x, f.y2 = v[1].y, f.z2 = v[1].z;
        f.x3 = v[2].x, f.y3 = v[2].y, f.z3 = v[2].z;
        if (r.kind == kDot || r.kind == kLine) f.z3 = r.z3;
        figures.push_back(f);
    }
    return figures;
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
