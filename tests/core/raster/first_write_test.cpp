#include "core/raster/first_write.h"
#include "support/cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using namespace derovar;

namespace {

TEST(FirstWrite, KeepsTheFirstValueOfEveryPixelAndKnowsWhatIsLeft) {
    Raster pic(5, 3, kWhite);
    FirstWrite fw(pic);
    fw.run(1, 1, 3, 0x10);
    fw.run(1, 0, 4, 0x20);  // only the two ends are still open
    fw.pixel(2, 1, 0x30);   // written already
    fw.pixel(2, 0, 0x40);
    fw.pixel(-1, 0, 0x50);  // outside: nothing, no fault
    fw.pixel(5, 2, 0x50);
    const std::uint32_t row1[] = {0x20, 0x10, 0x10, 0x10, 0x20};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(static_cast<std::uint32_t>(pic.pixel(x, 1)), row1[x]) << x;
    EXPECT_EQ(pic.pixel(2, 0), 0x40);
    EXPECT_EQ(static_cast<std::uint32_t>(pic.pixel(3, 0)), kWhite);

    EXPECT_EQ(fw.open_row(0), 0);
    EXPECT_EQ(fw.open_row(1), 2);  // row 1 is full
    EXPECT_EQ(fw.open_pixel(2, 0), 3);
    EXPECT_EQ(fw.open_pixel(0, 1), 5);
    EXPECT_FALSE(fw.any_open({0, 1, 5, 2}));
    EXPECT_FALSE(fw.any_open({2, 0, 3, 2}));
    EXPECT_TRUE(fw.any_open({2, 0, 4, 2}));
    EXPECT_TRUE(fw.any_open({-100, -100, 100, 100}));
    EXPECT_FALSE(fw.full());

    // A write of the background colour is a write like any other.
    fw.run(0, 0, 4, kWhite);
    fw.run(2, 0, 4, 0x60);
    EXPECT_TRUE(fw.full());
    EXPECT_EQ(fw.open_row(0), 3);
    EXPECT_EQ(pic.pixel(2, 0), 0x40);
    EXPECT_EQ(pic.pixel(4, 2), 0x60);
    EXPECT_EQ(pic.words()[0] & Raster::kOpaque, Raster::kOpaque);
}

TEST(FirstWrite, AnEmptyPictureIsFullAtOnce) {
    Raster none(0, 7);
    FirstWrite fw(none);
    EXPECT_TRUE(fw.full());
    EXPECT_EQ(fw.open_row(0), 0);  // height 0: the end is row 0
    fw.pixel(0, 0, 1);
    EXPECT_FALSE(fw.any_open({0, 0, 10, 10}));
}

}  // namespace

// The predicates that let strokes pass over written parts of the picture: a
// "yes" must mean that every pixel it speaks for is written, and a "no" is only
// allowed where a tile it looks at still has an unwritten pixel. Both are held to
// a plain model of the picture: a flag per pixel and tiles of kTileColumns x
// kBandRows pixels cut at the picture's edges.
namespace {

using support::PrintTo;

constexpr int kTileW = FirstWrite::kTileColumns;
constexpr int kBandH = FirstWrite::kBandRows;

struct Model {
    int w, h;
    std::vector<std::vector<bool>> written;
    Model(int w_, int h_) : w(w_), h(h_), written(static_cast<std::size_t>(h_), std::vector<bool>(w_, false)) {}
    void run(int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) written[y][x] = true;
    }
    [[nodiscard]] bool tile_full(int band, int tile) const {
        for (int y = band * kBandH; y < std::min(h, (band + 1) * kBandH); ++y)
            for (int x = tile * kTileW; x < std::min(w, (tile + 1) * kTileW); ++x)
                if (!written[y][x]) return false;
        return true;
    }
    [[nodiscard]] bool band_written(int band, int x0, int x1) const {
        for (int t = x0 / kTileW; t <= x1 / kTileW; ++t)
            if (!tile_full(band, t)) return false;
        return true;
    }
    [[nodiscard]] bool written_through(Rect r) const {
        r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
        if (r.empty()) return true;
        for (int band = r.top / kBandH; band <= (r.bottom - 1) / kBandH; ++band)
            for (int t = r.left / kTileW; t <= (r.right - 1) / kTileW; ++t)
                if (!tile_full(band, t)) return false;
        return true;
    }
};

struct PredicateCase {
    const char* desc;
    int w, h;
    std::vector<Rect> written;
    // What is asked, and the answers.
    Rect through;
    bool through_answer;
    int band, x0, x1;
    bool band_answer;
};

class SkippingPredicates : public testing::TestWithParam<PredicateCase> {};

TEST_P(SkippingPredicates, AnswerForWholeTilesOnly) {
    const PredicateCase& c = GetParam();
    Raster pic(c.w, c.h, kWhite);
    FirstWrite fw(pic);
    Model model(c.w, c.h);
    for (const Rect& r : c.written)
        for (int y = r.top; y < r.bottom; ++y) {
            fw.run(y, r.left, r.right - 1, kBlack);
            model.run(y, r.left, r.right - 1);
        }
    EXPECT_EQ(fw.written_through(c.through), c.through_answer);
    EXPECT_EQ(model.written_through(c.through), c.through_answer) << "the case disagrees with the model";
    EXPECT_EQ(fw.band_written(c.band, c.x0, c.x1), c.band_answer);
    EXPECT_EQ(model.band_written(c.band, c.x0, c.x1), c.band_answer) << "the case disagrees with the model";
}

// A 40 x 20 picture has tiles of columns 0-15, 16-31 and 32-39 (cut at the edge)
// in bands of rows 0-15 and 16-19 (cut too); 100 x 150 has three rows of 4 x 4
// tile blocks, the last cut at the bottom.
INSTANTIATE_TEST_SUITE_P(
    Table, SkippingPredicates,
    testing::Values(
        PredicateCase{"nothing_written", 40, 20, {}, {0, 0, 1, 1}, false, 0, 0, 0, false},
        PredicateCase{
            "outside_and_empty_boxes_are_written_through", 40, 20, {}, {40, 0, 60, 20}, true, 0, 0, 39, false},
        PredicateCase{"empty_box", 40, 20, {}, {5, 5, 5, 9}, true, 1, 16, 31, false},
        PredicateCase{"one_whole_tile", 40, 20, {{0, 0, 16, 16}}, {3, 4, 16, 16}, true, 0, 0, 15, true},
        PredicateCase{"one_column_past_the_tile", 40, 20, {{0, 0, 16, 16}}, {0, 0, 17, 16}, false, 0, 0, 16, false},
        PredicateCase{"one_row_past_the_band", 40, 20, {{0, 0, 16, 16}}, {0, 15, 16, 17}, false, 1, 0, 15, false},
        PredicateCase{"a_tile_short_of_one_pixel",
                      40,
                      20,
                      {{0, 0, 16, 15}, {0, 15, 15, 16}},
                      {0, 0, 16, 16},
                      false,
                      0,
                      0,
                      15,
                      false},
        PredicateCase{"tiles_cut_at_the_edges", 40, 20, {{32, 16, 40, 20}}, {35, 17, 100, 100}, true, 1, 32, 39, true},
        PredicateCase{"a_box_reaching_past_the_picture_asks_only_inside",
                      40,
                      20,
                      {{16, 0, 40, 16}},
                      {20, -50, 90, 16},
                      true,
                      0,
                      16,
                      39,
                      true},
        PredicateCase{
            "a_band_written_in_some_tiles", 40, 20, {{16, 16, 32, 20}}, {0, 16, 40, 20}, false, 1, 16, 31, true},
        PredicateCase{"all_but_one_pixel_under_a_tall_box",
                      100,
                      150,
                      {{0, 0, 100, 97}, {0, 97, 63, 98}, {64, 97, 100, 98}, {0, 98, 100, 150}},
                      {48, 0, 80, 150},
                      false,
                      6,
                      0,
                      99,
                      false},
        PredicateCase{"all_but_one_pixel_beside_a_tall_box",
                      100,
                      150,
                      {{0, 0, 100, 97}, {0, 97, 63, 98}, {64, 97, 100, 98}, {0, 98, 100, 150}},
                      {0, 0, 48, 150},
                      true,
                      6,
                      0,
                      47,
                      true},
        PredicateCase{"everything_written", 100, 150, {{0, 0, 100, 150}}, {-5, -5, 200, 200}, true, 9, 0, 99, true}),
    support::case_name);

// Random runs and pixels into pictures whose sizes are no multiple of the tiles,
// the blocks or the words, asked about random boxes and bands after every few writes.
TEST(SkippingPredicates, AgreeWithThePlainModelAsThePictureFills) {
    std::mt19937 rng(26);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const auto& [w, h] :
         {std::pair{1, 1}, std::pair{17, 3}, std::pair{70, 70}, std::pair{130, 90}, std::pair{64, 200}}) {
        Raster pic(w, h, kWhite);
        FirstWrite fw(pic);
        Model model(w, h);
        int yes = 0;  // answers that let a stroke pass over a part of the picture
        for (int step = 0; step < 600; ++step) {
            // Blocks of runs fill whole tiles now and then, single pixels finish them off.
            const int y = pick(0, h - 1), x0 = pick(0, w - 1), x1 = std::min(w - 1, x0 + pick(0, w / 2 + 8));
            const int roll = pick(0, 2);
            if (roll == 0) {
                fw.pixel(x0, y, kBlack);
                model.run(y, x0, x0);
            } else {
                for (int row = y; row < std::min(h, y + (roll == 1 ? 1 : pick(2, 20))); ++row) {
                    fw.run(row, x0, x1, kBlack);
                    model.run(row, x0, x1);
                }
            }
            for (int q = 0; q < 8; ++q) {
                const int left = pick(-5, w + 5), top = pick(-5, h + 5);
                const Rect r{left, top, left + pick(0, w / 3 + 2), top + pick(0, h / 3 + 2)};
                const bool through = fw.written_through(r);
                yes += through && r.left < w && r.top < h && r.right > std::max(r.left, 0) &&
                       r.bottom > std::max(r.top, 0);
                ASSERT_EQ(through, model.written_through(r)) << w << "x" << h << " step " << step << " box " << r.left
                                                             << "," << r.top << "," << r.right << "," << r.bottom;
                const int band = pick(0, (h - 1) / kBandH), bx0 = pick(0, w - 1), bx1 = pick(bx0, w - 1);
                const bool band_done = fw.band_written(band, bx0, bx1);
                yes += band_done;
                ASSERT_EQ(band_done, model.band_written(band, bx0, bx1))
                    << w << "x" << h << " step " << step << " band " << band << " columns " << bx0 << ".." << bx1;
            }
        }
        EXPECT_GT(yes, 100) << w << "x" << h << ": too few tiles were written through to try the answers";
    }
}

}  // namespace
