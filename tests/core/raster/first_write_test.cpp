#include "core/raster/first_write.h"

#include <gtest/gtest.h>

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
