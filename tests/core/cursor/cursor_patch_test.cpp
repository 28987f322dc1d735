#include "core/cursor/cursor_patch.h"
#include "support/cases.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

struct PatchCase {
    std::string desc;
    int x, y;    // where the patch belongs
    int pw, ph;  // patch size
};

class RestoreUnderCursor : public testing::TestWithParam<PatchCase> {};

TEST_P(RestoreUnderCursor, PutsThePatchBackInsideThePictureOnly) {
    const PatchCase& c = GetParam();
    const Raster before = scattered(12, 9, 5);
    Raster a = before;
    ViewState v;
    v.under_cursor = scattered(c.pw, c.ph, 6);
    v.cursor_x = c.x;
    v.cursor_y = c.y;
    restore_under_cursor(a, v);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const std::int32_t patch = v.under_cursor.pixel(x - c.x, y - c.y);
            ASSERT_EQ(a.pixel(x, y), patch >= 0 ? patch : before.pixel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(v.cursor_x, c.x);
    EXPECT_EQ(v.under_cursor.width(), c.pw);
}

INSTANTIATE_TEST_SUITE_P(Places, RestoreUnderCursor,
                         testing::Values(PatchCase{"inside", 2, 3, 4, 3}, PatchCase{"over_right_bottom", 10, 7, 5, 5},
                                         PatchCase{"over_left_top", -2, -1, 4, 4}, PatchCase{"empty_patch", 1, 1, 0, 0},
                                         PatchCase{"outside", 40, 40, 3, 3}),
                         support::case_name);

}  // namespace
