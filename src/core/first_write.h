#pragma once
// A picture painted from the nearest piece to the farthest, where the first value
// written to a pixel stays. Painting pieces far to near with every write
// overwriting gives the same picture when the same pieces are painted in the
// reverse order keeping first writes, but this way a piece costs only the pixels
// it is the first to reach and the rows it passes through that still have room:
// a thick pen drawn again and again at nearly the same place costs almost nothing
// after the first time, and once the picture is full nothing costs anything.
//
// Each row keeps a "next unwritten pixel at or right of x" forest (union-find with
// path halving), and the picture keeps the same over rows for "next row with an
// unwritten pixel".

#include "core/raster.h"

#include <cstdint>
#include <vector>

namespace derovar {

class FirstWrite {
public:
    // Every pixel of `picture` counts as unwritten; its current value is the background.
    explicit FirstWrite(Raster& picture);

    [[nodiscard]] Raster& picture() { return pic_; }
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }
    [[nodiscard]] bool full() const { return open_ == 0; }

    // The first row at or below y (y >= 0) that has an unwritten pixel, or height().
    [[nodiscard]] int open_row(int y);
    // The first unwritten pixel at or right of x (0 <= x) in row y, or width().
    [[nodiscard]] int open_pixel(int x, int y);
    // Whether any pixel of r (clipped to the picture) is unwritten.
    [[nodiscard]] bool any_open(Rect r);

    // Writes v to the unwritten pixels x0..x1 (inclusive) of row y; the run must lie
    // inside the picture.
    void run(int y, int x0, int x1, std::uint32_t v);
    // Writes v to (x, y) unless it was written before; outside the picture nothing happens.
    void pixel(int x, int y, std::uint32_t v);

private:
    void close_row(int y);

    Raster& pic_;
    int w_ = 0;
    int h_ = 0;
    std::vector<std::int32_t> next_x_;    // (w + 1) entries per row; entry w is the row's end
    std::vector<std::int32_t> next_y_;    // h + 1 entries; entry h is the picture's end
    std::vector<std::int32_t> open_in_row_;
    std::int64_t open_ = 0;
};

}  // namespace derovar
