/*
 * Keeps first writes to a picture by linking each written pixel to its right neighbour, so that a
 * search for an open one jumps over painted stretches. Writing also lowers the open counts of the
 * row and the picture, and a row whose count reaches zero is linked to the row below, which lets
 * row searches skip it. Links, counts and pixels must change together.
 */
#include "core/first_write.h"

#include <algorithm>
#include <numeric>

namespace derovar {

namespace {

// Root of x in a "next open" forest whose roots point at themselves.
std::int32_t find_open(std::int32_t* next, std::int32_t x) {
    while (next[x] != x) {
        // Shortens the path while walking: with 3 -> 4 -> 5 -> 6, entry 3 is relinked to 5 and the
        // walk goes on from there.
        next[x] = next[next[x]];
        x = next[x];
    }
    return x;
}

}  // namespace

FirstWrite::FirstWrite(Raster& picture) : pic_(picture), w_(picture.width()), h_(picture.height()) {
    if (pic_.empty()) {
        w_ = h_ = 0;
        next_y_.assign(1, 0);
        return;
    }
    // The extra entry at w_ is never relinked, so a search in a full row ends there.
    const std::size_t stride = static_cast<std::size_t>(w_) + 1;
    next_x_.resize(stride * static_cast<std::size_t>(h_));
    for (int y = 0; y < h_; ++y) {
        std::int32_t* row = next_x_.data() + stride * static_cast<std::size_t>(y);
        std::iota(row, row + stride, 0);
    }
    next_y_.resize(static_cast<std::size_t>(h_) + 1);
    std::iota(next_y_.begin(), next_y_.end(), 0);
    open_in_row_.assign(static_cast<std::size_t>(h_), w_);
    open_ = static_cast<std::int64_t>(w_) * h_;
}

int FirstWrite::open_row(int y) {
    if (y >= h_) return h_;
    return find_open(next_y_.data(), y);
}

int FirstWrite::open_pixel(int x, int y) {
    if (x >= w_) return w_;
    return find_open(next_x_.data() + (static_cast<std::size_t>(w_) + 1) * static_cast<std::size_t>(y), x);
}

bool FirstWrite::any_open(Rect r) {
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w_), std::min(r.bottom, h_)};
    if (r.empty()) return false;
    for (int y = open_row(r.top); y < r.bottom; y = open_row(y + 1))
        if (open_pixel(r.left, y) < r.right) return true;
    return false;
}

void FirstWrite::close_row(int y) {
    next_y_[static_cast<std::size_t>(y)] = y + 1;
}

void FirstWrite::run(int y, int x0, int x1, std::uint32_t v) {
    std::int32_t* next = next_x_.data() + (static_cast<std::size_t>(w_) + 1) * static_cast<std::size_t>(y);
    std::uint32_t* row = pic_.row(y);
    const std::uint32_t word = Raster::kOpaque | (v & kColourMask);
    std::int32_t& open = open_in_row_[static_cast<std::size_t>(y)];
    const int before = open;
    // x + 1 is at most w_, which is still a valid entry, so a run may end at the last column.
    for (std::int32_t x = find_open(next, x0); x <= x1; x = find_open(next, x + 1)) {
        row[x] = word;
        next[x] = x + 1;
        --open;
    }
    // Whatever lay in [x0, x1] is written now: let x0 jump past the run at once.
    next[x0] = find_open(next, x0);
    open_ -= before - open;
    if (open == 0) close_row(y);
}

void FirstWrite::pixel(int x, int y, std::uint32_t v) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    std::int32_t* next = next_x_.data() + (static_cast<std::size_t>(w_) + 1) * static_cast<std::size_t>(y);
    // An entry that no longer points at itself marks a written pixel, so no search is needed.
    if (next[x] != x) return;
    pic_.row(y)[x] = Raster::kOpaque | (v & kColourMask);
    next[x] = x + 1;
    --open_;
    if (--open_in_row_[static_cast<std::size_t>(y)] == 0) close_row(y);
}

}  // namespace derovar
