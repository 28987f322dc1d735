#pragma once
// A picture painted from the nearest piece to the farthest, where the first value
// written to a pixel stays. Painting pieces far to near with every write
// overwriting gives the same picture when the same pieces are painted in the
// reverse order keeping first writes, but this way a piece costs only the pixels
// it is the first to reach and the rows it passes through that still have room:
// a thick pen drawn again and again at nearly the same place costs almost nothing
// after the first time, and once the picture is full nothing costs anything.
//
// Each row keeps a bitmap of written pixels (64 to a word, so checking a run that
// is written already costs a word per 64 pixels and stays in the cache), and the
// picture keeps a "next row with an unwritten pixel" forest (union-find with path
// halving), so rows written to the end are stepped over at once. Bands of
// kBandRows rows are cut into tiles kTileColumns pixels wide that know when they
// are written through, and the tiles are grouped into blocks of 4 x 4 that know it
// too: a stroke can pass over a whole band where everything it could reach is
// written without working out its rows, and over a stretch whose bounding box lies
// in written-through tiles without looking at its pixels.

#include "core/raster/raster.h"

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

    static constexpr int kBandRows = 16;
    // Narrow tiles keep what can never be written (a picture's edge no figure
    // reaches) from holding up strokes that only pass near it.
    static constexpr int kTileColumns = 16;
    // Whether every pixel of columns x0..x1 (inside the picture) is written in every
    // row of band `band` (rows band * kBandRows onwards).
    [[nodiscard]] bool band_written(int band, int x0, int x1) const;

    // Writes v to the unwritten pixels x0..x1 (inclusive) of row y; the run must lie
    // inside the picture.
    void run(int y, int x0, int x1, std::uint32_t v);
    // Whether every tile that r (clipped to the picture) touches is written through,
    // so that nothing in r can be written any more; true for an r outside the picture.
    [[nodiscard]] bool written_through(Rect r) const;

    // Writes v to (x, y) unless it was written before; outside the picture nothing happens.
    void pixel(int x, int y, std::uint32_t v) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::uint64_t& bits = written_[words_ * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) / 64];
        const std::uint64_t bit = 1ULL << (x % 64);
        if ((bits & bit) != 0) return;
        write_pixel(bits, bit, x, y, v);
    }

private:
    void close_row(int y);
    [[nodiscard]] int rows_in(std::size_t band) const;
    void tile_full(std::size_t band, std::size_t tile);
    // Counts the tiles of row y's word `word` that its new bits filled.
    void tiles_filled(int y, std::size_t word, std::uint64_t before, std::uint64_t after);
    void write_pixel(std::uint64_t& bits, std::uint64_t bit, int x, int y, std::uint32_t v);

    Raster& pic_;
    int w_ = 0;
    int h_ = 0;
    std::vector<std::uint64_t> written_;  // words_ words per row; bits past the width are set
    std::size_t words_ = 0;
    std::vector<std::int32_t> next_y_;       // h + 1 entries; entry h is the picture's end
    std::size_t tiles_ = 0;                  // tiles across a band
    std::vector<std::uint8_t> full_rows_;    // per band and tile: rows whose part of the tile is all written
    std::size_t tile_words_ = 0;             // 64-bit words of full_tiles_ per band
    std::vector<std::uint64_t> full_tiles_;  // per band, a bit per tile written through in all its rows
    // Blocks of kBlockTiles x kBlockTiles tiles, written through when all their tiles are.
    static constexpr std::size_t kBlockTiles = 4;
    std::size_t blocks_ = 0;                   // blocks across
    std::size_t block_words_ = 0;              // 64-bit words of full_blocks_ per row of blocks
    std::vector<std::uint8_t> full_in_block_;  // per block: tiles written through
    std::vector<std::uint64_t> full_blocks_;   // per row of blocks, a bit per block written through
    std::vector<std::int32_t> open_in_row_;
    std::int64_t open_ = 0;
};

}  // namespace derovar
