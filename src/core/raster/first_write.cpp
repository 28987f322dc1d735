/*
 * Keeps the first value written to each pixel, recording writes as one bit per pixel in 64-bit
 * words. Above the bits sit two coarser levels, tiles and blocks of tiles, whose counts and
 * bitmaps let large areas be tested cheaply. A write sets its bits, then passes the word as it was
 * before and after to the tile level, which informs the block level when a tile fills up. The open
 * counts of the row and the picture fall in the same call. Bits are not cleared after
 * construction, so an area once found written stays written.
 */
#include "core/raster/first_write.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace derovar {

namespace {

// The tile width has to divide 64, so that no tile straddles two words, and stay below 64, or the
// shift in the mask is undefined.
constexpr std::size_t kTilesPerWord = 64 / FirstWrite::kTileColumns;
constexpr std::uint64_t kTileBits = (1ULL << FirstWrite::kTileColumns) - 1;

// Root of x in a "next open" forest whose roots point at themselves.
std::int32_t find_open(std::int32_t* next, std::int32_t x) {
    while (next[x] != x) {
        // Points x at the entry two steps on, so the next search over the same closed rows is
        // shorter.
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
    words_ = (static_cast<std::size_t>(w_) + 63) / 64;
    written_.assign(words_ * static_cast<std::size_t>(h_), 0);
    if (w_ % 64 != 0) {
        // Bits past the width count as written, so no search or tile waits for pixels that do not
        // exist. For w_ = 70 a row takes two words, and the second starts with bits 6..63 set.
        const std::uint64_t past_end = ~0ULL << (w_ % 64);
        for (int y = 0; y < h_; ++y) written_[words_ * static_cast<std::size_t>(y) + words_ - 1] = past_end;
    }
    const std::size_t bands = (static_cast<std::size_t>(h_) + kBandRows - 1) / kBandRows;
    tiles_ = words_ * kTilesPerWord;
    full_rows_.assign(tiles_ * bands, 0);
    tile_words_ = (tiles_ + 63) / 64;
    full_tiles_.assign(tile_words_ * bands, 0);
    blocks_ = (tiles_ + kBlockTiles - 1) / kBlockTiles;
    block_words_ = (blocks_ + 63) / 64;
    const std::size_t block_rows = (bands + kBlockTiles - 1) / kBlockTiles;
    full_in_block_.assign(blocks_ * block_rows, 0);
    full_blocks_.assign(block_words_ * block_rows, 0);
    // Tiles wholly past the width are written through from the start.
    for (std::size_t tile = (static_cast<std::size_t>(w_) + kTileColumns - 1) / kTileColumns; tile < tiles_; ++tile)
        for (std::size_t band = 0; band < bands; ++band) {
            // Uses the band's own height, as the last band may be shorter. Writes never count
            // these tiles again, because their bits are set already.
            full_rows_[tiles_ * band + tile] = static_cast<std::uint8_t>(rows_in(band));
            tile_full(band, tile);
        }
    next_y_.resize(static_cast<std::size_t>(h_) + 1);
    // Entry h_ points at itself and is never closed, so the row search has an end.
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
    const std::uint64_t* row = written_.data() + words_ * static_cast<std::size_t>(y);
    std::size_t i = static_cast<std::size_t>(x) / 64;
    // Masks off the columns left of x: for x = 70 the word is 1 and its bits 0..5 are dropped.
    std::uint64_t open = ~row[i] & (~0ULL << (x % 64));
    while (open == 0) {
        if (++i == words_) return w_;
        open = ~row[i];
    }
    // The bits past the width are set, so the bit found is a real column: bit 6 of word 1 gives
    // 70.
    return static_cast<int>(i * 64 + static_cast<std::size_t>(std::countr_zero(open)));
}

bool FirstWrite::any_open(Rect r) {
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w_), std::min(r.bottom, h_)};
    if (r.empty()) return false;
    for (int y = open_row(r.top); y < r.bottom; y = open_row(y + 1))
        if (open_pixel(r.left, y) < r.right) return true;
    return false;
}

int FirstWrite::rows_in(std::size_t band) const { return std::min(kBandRows, h_ - static_cast<int>(band) * kBandRows); }

// Tests whole tiles: true proves x0..x1 written in the band's rows, while false may come from an
// open pixel that shares an edge tile but lies outside the range. Nothing is clipped here, so both
// ends must lie inside the picture.
bool FirstWrite::band_written(int band, int x0, int x1) const {
    const int rows = rows_in(static_cast<std::size_t>(band));
    const std::uint8_t* counts = full_rows_.data() + tiles_ * static_cast<std::size_t>(band);
    for (std::size_t i = static_cast<std::size_t>(x0) / kTileColumns; i <= static_cast<std::size_t>(x1) / kTileColumns;
         ++i)
        if (counts[i] != rows) return false;
    return true;
}

// Must run once per tile and band, when it fills: a second call would raise the block's count
// again and could mark the block full too early.
void FirstWrite::tile_full(std::size_t band, std::size_t tile) {
    full_tiles_[tile_words_ * band + tile / 64] |= 1ULL << (tile % 64);
    const std::size_t bands = (static_cast<std::size_t>(h_) + kBandRows - 1) / kBandRows;
    const std::size_t row = band / kBlockTiles, block = tile / kBlockTiles;
    // Blocks at the right and bottom edges may hold fewer tiles.
    const std::size_t across = std::min(kBlockTiles, tiles_ - block * kBlockTiles);
    const std::size_t down = std::min(kBlockTiles, bands - row * kBlockTiles);
    if (++full_in_block_[blocks_ * row + block] == across * down)
        full_blocks_[block_words_ * row + block / 64] |= 1ULL << (block % 64);
}

namespace {

// Whether every bit first..last of the words at `bits` is set.
bool all_set(const std::uint64_t* bits, std::size_t first, std::size_t last) {
    for (std::size_t i = first / 64; i <= last / 64; ++i) {
        std::uint64_t need = ~0ULL;
        // The end words count only in part: for bits 60..70, word 0 needs bits 60..63 and word 1
        // needs 0..6. When both ends share a word, the two masks combine.
        if (i == first / 64) need &= ~0ULL << (first % 64);
        if (i == last / 64) need &= ~0ULL >> (63 - last % 64);
        if ((bits[i] & need) != need) return false;
    }
    return true;
}

}  // namespace

// A box with nothing inside the picture counts as written. Otherwise the test widens to whole
// tiles and bands, so true is certain, but false may come from an open pixel just outside the box.
bool FirstWrite::written_through(Rect r) const {
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w_), std::min(r.bottom, h_)};
    if (r.empty()) return true;
    const std::size_t t0 = static_cast<std::size_t>(r.left) / kTileColumns,
                      t1 = static_cast<std::size_t>(r.right - 1) / kTileColumns;
    // Blocks first for a tall box: over a finished part of the picture it costs a
    // word per block row instead of one per band.
    const std::size_t first_row = static_cast<std::size_t>(r.top / kBandRows) / kBlockTiles;
    const std::size_t last_row = static_cast<std::size_t>((r.bottom - 1) / kBandRows) / kBlockTiles;
    if (last_row > first_row) {
        const std::size_t b0 = t0 / kBlockTiles, b1 = t1 / kBlockTiles;
        bool all = true;
        for (std::size_t row = first_row; all && row <= last_row; ++row)
            all = all_set(full_blocks_.data() + block_words_ * row, b0, b1);
        // A failed block test settles nothing, as blocks reach beyond the box, so the tiles are
        // checked next.
        if (all) return true;
    }
    for (int band = r.top / kBandRows; band <= (r.bottom - 1) / kBandRows; ++band)
        if (!all_set(full_tiles_.data() + tile_words_ * static_cast<std::size_t>(band), t0, t1)) return false;
    return true;
}

void FirstWrite::tiles_filled(int y, std::size_t word, std::uint64_t before, std::uint64_t after) {
    const std::size_t band = static_cast<std::size_t>(y / kBandRows);
    const int rows = rows_in(band);
    for (std::size_t k = 0; k < kTilesPerWord; ++k) {
        const unsigned shift = static_cast<unsigned>(k * kTileColumns);
        // Counts a tile's row only when it changes to full, so the count reaches the band's height
        // just once.
        if (((after >> shift) & kTileBits) != kTileBits || ((before >> shift) & kTileBits) == kTileBits) continue;
        const std::size_t tile = word * kTilesPerWord + k;
        if (++full_rows_[tiles_ * band + tile] == rows) tile_full(band, tile);
    }
}

void FirstWrite::close_row(int y) { next_y_[static_cast<std::size_t>(y)] = y + 1; }

void FirstWrite::run(int y, int x0, int x1, std::uint32_t v) {
    std::uint64_t* bits = written_.data() + words_ * static_cast<std::size_t>(y);
    std::uint32_t* row = pic_.row(y);
    const std::uint32_t word = Raster::kOpaque | (v & kColourMask);
    int fresh = 0;
    const std::size_t first = static_cast<std::size_t>(x0) / 64, last = static_cast<std::size_t>(x1) / 64;
    for (std::size_t i = first; i <= last; ++i) {
        std::uint64_t mask = ~0ULL;
        if (i == first) mask &= ~0ULL << (x0 % 64);
        if (i == last) mask &= ~0ULL >> (63 - x1 % 64);
        std::uint64_t open = ~bits[i] & mask;
        if (open == 0) continue;
        const std::uint64_t before = bits[i];
        bits[i] |= open;
        fresh += std::popcount(open);
        tiles_filled(y, i, before, bits[i]);
        std::uint32_t* base = row + i * 64;
        // A wholly open word is filled in one stretch. The preset bits past the width rule this
        // out for a partial last word.
        if (open == ~0ULL) {
            std::fill(base, base + 64, word);
            continue;
        }
        // open & (open - 1) drops the lowest set bit: binary 1100 paints column 2, leaves 1000,
        // then paints column 3.
        for (; open != 0; open &= open - 1) base[std::countr_zero(open)] = word;
    }
    // Also keeps a row that is already full from being closed again, which would reset its
    // shortened link.
    if (fresh == 0) return;
    open_ -= fresh;
    std::int32_t& open_here = open_in_row_[static_cast<std::size_t>(y)];
    open_here -= fresh;
    if (open_here == 0) close_row(y);
}

// The caller must pass the word that holds x in row y and a bit that is still clear. Nothing is
// checked here, and a repeated write would lower the counts twice and replace the first value.
void FirstWrite::write_pixel(std::uint64_t& bits, std::uint64_t bit, int x, int y, std::uint32_t v) {
    const std::uint64_t before = bits;
    bits |= bit;
    // Rounds the column down to the first bit of its tile: with 8 columns per tile, x = 77 would
    // be bit 13 and the shift 8. The tile loop then runs only if that tile's row is full.
    const unsigned shift = static_cast<unsigned>(x % 64) / kTileColumns * kTileColumns;
    if (((bits >> shift) & kTileBits) == kTileBits) tiles_filled(y, static_cast<std::size_t>(x) / 64, before, bits);
    pic_.row(y)[x] = Raster::kOpaque | (v & kColourMask);
    --open_;
    if (--open_in_row_[static_cast<std::size_t>(y)] == 0) close_row(y);
}

}  // namespace derovar
