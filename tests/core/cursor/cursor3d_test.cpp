/*
 * Checks the 3D mouse cursor from its geometry to its pixels. The layout tests feed cursor_layout
 * a fixed viewer and compare shifts, size and copy order with hand-worked numbers. The drawing
 * tests go through Scene, which holds a picture and the ViewState that draw_cursor reads and
 * updates. That state carries the patch saved under the cursor from one draw to the next, so the
 * order of draws matters: each draw first puts back what the last one covered. The remaining tests
 * cover the readout text, the depth steps and the loading of the two cursor pictures.
 */
#include "core/cursor/cursor3d.h"
#include "core/base/errors.h"
#include "core/cursor/cursor_patch.h"
#include "support/cases.h"
#include "support/example_viewer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace derovar;

namespace {

using support::PrintTo;

// The example viewer: W = 345, H = 283, D = 2280, e = 228, eye row 141.5.
constexpr int kW = support::example::kWidth;
constexpr int kH = support::example::kHeight;
constexpr std::int64_t kD = support::example::kViewDistance;
// The factor has an effect only when perspective is true, so a test can pass both and switch
// perspective alone.
ViewerInputs example_viewing(long double factor = 0, bool perspective = false) {
    return support::example_viewer({.persp_factor = factor, .perspective = perspective});
}

// One row of the layout table: the cursor position and depth, the viewing mode, then the expected
// shifts of the two copies (dx_l, dx_r, dy), the distances between the copies (sx, sy), the size
// of one copy (w, h) and which copy comes first.
struct LayoutCase {
    std::string desc;
    int x, y, z;
    bool perspective;
    long double factor;
    std::int64_t dx_l, dx_r, dy, sx, sy, w, h;
    bool left_first;
};

class CursorLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(CursorLayoutTable, ParallaxSizeAndCopyOrder) {
    const LayoutCase& c = GetParam();
    // Worked for behind_the_screen: z / (z + D) = 120 / 2400 = 0.05, and the eyes stand 114 either
    // side of the middle 172.5. (100 - 286.5) x 0.05 = -9.3 and (100 - 58.5) x 0.05 = 2.1 give
    // dx_l = -9, dx_r = 2 and the gap sx = 11; (141.5 - 50) x 0.05 = 4.6 gives dy = 4. Fractions
    // are cut toward zero: in_front has -3.8 become -3.
    const auto l = cursor_layout(example_viewing(c.factor, c.perspective), c.x, c.y, c.z, 32, 32);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->dx_l, c.dx_l);
    EXPECT_EQ(l->dx_r, c.dx_r);
    EXPECT_EQ(l->dy, c.dy);
    EXPECT_EQ(l->sx, c.sx);
    EXPECT_EQ(l->sy, c.sy);
    EXPECT_EQ(l->w, c.w);
    EXPECT_EQ(l->h, c.h);
    EXPECT_EQ(l->box_width(), c.sx + c.w);
    EXPECT_EQ(l->box_height(), c.sy + c.h);
    EXPECT_EQ(l->left_first, c.left_first);
}

// The perspective sizes are 32 x D / (z x factor + D), cut to a whole number, plus one: 72960 /
// 2400 = 30.4 gives 31, 72960 / 1780 = 40.99 gives 41, and the screen plane gives 33. With a
// factor of 0 the size stays at 32, without the extra one.
INSTANTIATE_TEST_SUITE_P(
    WorkedExample, CursorLayoutTable,
    testing::Values(LayoutCase{"behind_the_screen", 100, 50, 120, false, 0, -9, 2, 4, 11, 4, 32, 32, true},
                    LayoutCase{"in_front", 300, 200, -500, false, 0, -3, -67, 16, 64, 16, 32, 32, false},
                    LayoutCase{"screen_plane", 17, 230, 0, false, 0, 0, 0, 0, 0, 0, 32, 32, false},
                    LayoutCase{"perspective_behind", 100, 50, 120, true, 1, -9, 2, 4, 11, 4, 31, 31, true},
                    LayoutCase{"perspective_in_front", 300, 200, -500, true, 1, -3, -67, 16, 64, 16, 41, 41, false},
                    LayoutCase{"perspective_screen_plane", 0, 0, 0, true, 1, 0, 0, 0, 0, 0, 33, 33, false},
                    LayoutCase{"perspective_without_factor", 100, 50, 120, true, 0, -9, 2, 4, 11, 4, 32, 32, true}),
    support::case_name);

TEST(CursorLayout, NoLayoutInTheEyePlane) {
    // Here z + D = 0, the divisor of the parallax, so there is no layout to return.
    EXPECT_FALSE(cursor_layout(example_viewing(), 10, 10, -kD, 32, 32));
    ViewerInputs uncalibrated = example_viewing();
    // With no pixels per centimetre the viewing distance is 0 too, so even z = 0 lies in the eye
    // plane.
    uncalibrated.ppcm = 0;  // D = 0
    EXPECT_FALSE(cursor_layout(uncalibrated, 10, 10, 0, 32, 32));
    // z x 2 + D = 0 under perspective, though z + D is not 0.
    EXPECT_FALSE(cursor_layout(example_viewing(2, true), 10, 10, -1140, 32, 32));
    // The same depth without perspective ignores the factor: z + D = 1140, and a layout exists.
    EXPECT_TRUE(cursor_layout(example_viewing(2, false), 10, 10, -1140, 32, 32));
}

// A cursor whose light and dark pictures are given row by row as 'W' (white),
// 'B' (black) and 'g' (grey 0x808080).
Raster picture(std::initializer_list<const char*> rows) {
    // The list may not be empty, and each row must be as long as the first, whose length sets the
    // width for all of them.
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(std::string(*rows.begin()).size());
    Raster r(w, h);
    int y = 0;
    for (const char* row : rows) {
        // Any letter other than 'W' and 'B' gives grey.
        for (int x = 0; x < w; ++x) r.set_pixel(x, y, row[x] == 'W' ? kWhite : row[x] == 'B' ? kBlack : 0x808080);
        ++y;
    }
    return r;
}

// A picture of one colour with the view state that belongs to it. Both live as long as the Scene,
// so a second draw finds the saved patch and position of the first.
struct Scene {
    Raster anaglyph;
    ViewState view;
    // The depth map starts at its largest value, 0xFFFFFF, so nothing in the scene hides the
    // cursor until a test sets a nearer code.
    explicit Scene(std::uint32_t background, int w = kW, int h = kH) : anaglyph(w, h, background) {
        view.depth_map.reset(w, h, kWhite);
    }
    // The viewer stays the 345 x 283 example even when the picture is smaller; the picture's own
    // size matters only for clipping.
    CursorReadout draw(int x, int y, bool perspective = false, WornGlasses glasses = {}) {
        return draw_cursor(anaglyph, view, {x, y, example_viewing(1, perspective), true, glasses});
    }
};

// The expected colours are those left in the picture after both the light and the dark cursor
// pictures are applied to the background.
struct FlatCase {
    std::string desc;
    std::uint32_t background;
    std::uint32_t expected[4];  // pixels (0,0) (1,0) (0,1) (1,1) of the box
};

class FlatCursor : public testing::TestWithParam<FlatCase> {};

// At z = 0 both copies coincide and the cursor looks like its pictures: lit for both
// eyes turns white, the two dark copies AND back to the dark picture itself.
TEST_P(FlatCursor, ColourRulesInTheScreenPlane) {
    const FlatCase& c = GetParam();
    Scene s(c.background);
    // The two pictures together give four cases: (0,0) is lit and turns white; (1,0) is dark in
    // both and turns black; (0,1) is black in the light picture and white in the dark one, so the
    // background shows through; (1,1) is ANDed with grey, which makes 0x336699 into 0x000080.
    s.view.cursor_white = picture({"WB", "BB"});
    s.view.cursor_black = picture({"WB", "Wg"});
    const CursorReadout r = s.draw(50, 60);
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(s.anaglyph.pixel(50, 60), static_cast<std::int32_t>(c.expected[0]));
    EXPECT_EQ(s.anaglyph.pixel(51, 60), static_cast<std::int32_t>(c.expected[1]));
    EXPECT_EQ(s.anaglyph.pixel(50, 61), static_cast<std::int32_t>(c.expected[2]));
    EXPECT_EQ(s.anaglyph.pixel(51, 61), static_cast<std::int32_t>(c.expected[3]));
    // The pixels just right of and below the 2 x 2 box must keep the background.
    EXPECT_EQ(s.anaglyph.pixel(52, 60), static_cast<std::int32_t>(c.background));
    EXPECT_EQ(s.anaglyph.pixel(50, 62), static_cast<std::int32_t>(c.background));
    // The busy flag has to be down again after a draw, since a raised flag makes the next draw do
    // nothing.
    EXPECT_FALSE(s.view.busy);
    EXPECT_EQ(s.view.cursor_x, 50);
    EXPECT_EQ(s.view.cursor_y, 60);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, FlatCursor,
                         testing::Values(FlatCase{"white", kWhite, {kWhite, kBlack, kWhite, 0x808080}},
                                         FlatCase{"black", kBlack, {kWhite, kBlack, kBlack, kBlack}},
                                         FlatCase{"coloured", 0x336699, {kWhite, kBlack, 0x336699, 0x000080}}),
                         support::case_name);

// Colour words hold red in the lowest byte, so 0x8080FF is grey with its red fully lit and
// 0xFFFF80 is grey with green and blue lit.
struct EyeCase {
    std::string desc;
    int z;
    bool dark_part;
    std::uint32_t expected[3];  // the box's three pixels on grey 0x808080
    WornGlasses glasses{};
};

class EyeCopies : public testing::TestWithParam<EyeCase> {};

// At (172, 141) a depth of +-21 puts the two 1 x 1 copies two columns apart on the
// same row. Behind the screen the left eye's copy (red light, red taken away) comes
// first; in front of it the right eye's copy (cyan) does. Other glasses light and
// darken the channels their filters pass.
TEST_P(EyeCopies, EachEyeLightsAndDarkensItsOwnChannels) {
    const EyeCase& c = GetParam();
    // On mid-grey each channel can go both up to FF and down to 00, so lighting and darkening both
    // show.
    Scene s(0x808080);
    // With z = 21, 21 / 2301 = 0.0091 and the shifts are (172 - 286.5) x 0.0091 = -1.04 and (172 -
    // 58.5) x 0.0091 = 1.04, cut to -1 and 1: two columns apart. Row 141 is only half a row from
    // the eye row, so dy is 0.
    s.view.cursor_z = static_cast<std::int16_t>(c.z);
    s.view.cursor_white = picture({"W"});
    // Without this the dark picture stays empty, and the cursor is still drawn from its light
    // picture alone.
    if (c.dark_part) s.view.cursor_black = picture({"B"});
    s.draw(172, 141, false, c.glasses);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.anaglyph.pixel(172 + i, 141), static_cast<std::int32_t>(c.expected[i])) << i;
    // The box is three columns by one row, so its neighbours to the right and below stay grey.
    EXPECT_EQ(s.anaglyph.pixel(175, 141), 0x808080);
    EXPECT_EQ(s.anaglyph.pixel(172, 142), 0x808080);
}

INSTANTIATE_TEST_SUITE_P(Depths, EyeCopies,
                         testing::Values(EyeCase{"behind_light_only", 21, false, {0x8080FF, 0x808080, 0xFFFF80}},
                                         EyeCase{"in_front_light_only", -21, false, {0xFFFF80, 0x808080, 0x8080FF}},
                                         // The dark copy of an eye takes away exactly what its light copy lit.
                                         EyeCase{"behind_light_and_dark", 21, true, {0x808000, 0x808080, 0x000080}},
                                         EyeCase{"in_front_light_and_dark", -21, true, {0x000080, 0x808080, 0x808000}},
                                         // Green before the left eye, magenta before the right.
                                         EyeCase{"green_magenta_behind_light_only",
                                                 21,
                                                 false,
                                                 {0x80FF80, 0x808080, 0xFF80FF},
                                                 {Glasses::GreenMagenta, false}},
                                         EyeCase{"green_magenta_behind_light_and_dark",
                                                 21,
                                                 true,
                                                 {0x800080, 0x808080, 0x008000},
                                                 {Glasses::GreenMagenta, false}},
                                         // Worn swapped, green before the right eye, whose copy comes first in front.
                                         EyeCase{"green_magenta_swapped_in_front_light_and_dark",
                                                 -21,
                                                 true,
                                                 {0x800080, 0x808080, 0x008000},
                                                 {Glasses::GreenMagenta, true}}),
                         support::case_name);

// Depth codes count from the eye plane, so the screen is at 2280 and a smaller code is nearer to
// the viewer.
struct DepthCase {
    std::string desc;
    std::int64_t code;  // depth map value under the cursor; the cursor's code is 2280 + 21
    bool shown;
};

class DepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, CursorShowsOnlyWhereTheSceneLiesFarther) {
    const DepthCase& c = GetParam();
    Scene s(kBlack);
    s.view.cursor_z = 21;
    s.view.cursor_white = picture({"W"});
    // Only this one position gets the code under test; the right eye's copy, two columns on, still
    // meets the empty map.
    s.view.depth_map.set_pixel(172, 141, static_cast<std::uint32_t>(c.code));
    s.draw(172, 141);
    // Behind the screen the left copy lands at the mouse position (the right one two
    // columns on): red on black.
    EXPECT_EQ(s.anaglyph.pixel(172, 141), c.shown ? 0x0000FF : 0);
}

// The comparison is strict: 2302 lies behind the cursor's 2301 and lets it show, while the equal
// code 2301 already hides it.
INSTANTIATE_TEST_SUITE_P(Codes, DepthTest,
                         testing::Values(DepthCase{"empty_scene", 0xFFFFFF, true}, DepthCase{"farther", kD + 22, true},
                                         DepthCase{"tie_hides", kD + 21, false}, DepthCase{"nearer", kD + 20, false},
                                         DepthCase{"in_front_of_screen", 3, false}),
                         support::case_name);

// At z = 0 there is no parallax, so the box is the plain 32 x 32 picture. From (35, 27) in a 40 x
// 30 picture only 40 - 35 = 5 columns and 30 - 27 = 3 rows fit.
TEST(Cursor, BoxOverTheRightAndBottomEdgesIsClippedAndErasedCleanly) {
    Scene s(0x123456, 40, 30);
    const Raster before = s.anaglyph;
    s.view.cursor_white = Raster(32, 32, kWhite);
    s.draw(35, 27);
    EXPECT_EQ(s.view.under_cursor.width(), 5);
    EXPECT_EQ(s.view.under_cursor.height(), 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(s.anaglyph.pixel(x, y), x >= 35 && y >= 27 ? 0xFFFFFF : 0x123456) << x << "," << y;
    // The saved patch has the clipped size, and putting it back must restore the whole picture,
    // not just the corner.
    restore_under_cursor(s.anaglyph, s.view);
    EXPECT_EQ(s.anaglyph, before);
}

TEST(Cursor, PixelsOutsideASmallerDepthMapAreNotDrawn) {
    Scene s(kBlack, 60, 60);
    // The map now ends at column 10 and row 8, inside the 20 x 20 cursor at (5, 5), so 5 x 3
    // pixels remain to be drawn. A position without a depth code counts as hidden.
    s.view.depth_map.reset(10, 8, kWhite);
    s.view.cursor_white = Raster(20, 20, kWhite);
    s.draw(5, 5);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x) EXPECT_EQ(s.anaglyph.pixel(x, y), x < 10 && y < 8 ? 0xFFFFFF : 0) << x << "," << y;
}

TEST(Cursor, EachDrawErasesTheLastOneUnlessThePatchWasForgotten) {
    Scene s(0x222222);
    s.view.cursor_white = Raster(4, 4, kWhite);
    s.draw(10, 10);
    s.draw(100, 100);  // moves: the first box is put back
    EXPECT_EQ(s.anaglyph.pixel(10, 10), 0x222222);
    EXPECT_EQ(s.anaglyph.pixel(100, 100), 0xFFFFFF);

    // A new picture arrives and the patch is forgotten: the next draw puts nothing back.
    s.anaglyph.fill(0x444444);
    // A patch kept here would be put back by the next draw, leaving a 4 x 4 square of the old
    // 0x222222 at (100, 100) in the new picture.
    s.view.under_cursor.clear();
    s.view.cursor_x = s.view.cursor_y = 0;
    s.draw(10, 10);
    EXPECT_EQ(s.anaglyph.pixel(100, 100), 0x444444);
    EXPECT_EQ(s.anaglyph.pixel(10, 10), 0xFFFFFF);
}

TEST(Cursor, DoesNothingWhileBusyDisabledOrWithoutTheLightPicture) {
    // Variant 0 is busy, 1 is disabled and 2 lacks the light picture. In all three the readout
    // still gives the mouse position, but without a depth.
    for (int variant = 0; variant < 3; ++variant) {
        Scene s(kBlack);
        s.view.cursor_white = Raster(4, 4, kWhite);
        CursorInput in{10, 20, example_viewing(), true};
        if (variant == 0) s.view.busy = true;
        if (variant == 1) in.enabled = false;
        if (variant == 2) s.view.cursor_white.clear();
        const CursorReadout r = draw_cursor(s.anaglyph, s.view, in);
        EXPECT_FALSE(r.drawn) << variant;
        EXPECT_EQ(r.text(), QStringLiteral("x: 10 y: 20")) << variant;
        EXPECT_EQ(s.anaglyph, Raster(kW, kH, kBlack)) << variant;
        // The flag stays up only where the test raised it: a call that is turned away must not
        // clear a flag set by someone else.
        EXPECT_EQ(s.view.busy, variant == 0) << variant;
    }
}

// Unlike the early refusals in the test above, these draws get as far as erasing: the cursor at
// (10, 10) goes, the patch is emptied and the readout includes the depth.
TEST(Cursor, WithoutProfileOrInTheEyePlaneTheOldCursorGoesAndNothingIsDrawn) {
    for (const bool profile : {false, true}) {
        Scene s(kBlack);
        s.view.cursor_white = Raster(4, 4, kWhite);
        s.draw(10, 10);
        ASSERT_EQ(s.anaglyph.pixel(10, 10), 0xFFFFFF);
        // z = -2280 makes z + D = 0 for the run with a viewer; the run without one has no layout
        // at any depth.
        s.view.cursor_z = -static_cast<std::int16_t>(kD);
        CursorInput in{50, 50, std::nullopt, true};
        if (profile) in.viewer = example_viewing();
        const CursorReadout r = draw_cursor(s.anaglyph, s.view, in);
        EXPECT_EQ(r.text(), QStringLiteral("x: 50 y: 50 z: -2280")) << profile;
        EXPECT_EQ(s.anaglyph, Raster(kW, kH, kBlack)) << profile;
        EXPECT_TRUE(s.view.under_cursor.empty()) << profile;
        EXPECT_FALSE(s.view.busy) << profile;
    }
}

// Near the viewer's eye plane the parallax and the perspective size run into the
// millions; only the part of the box inside the picture is saved and drawn.
TEST(Cursor, HugeBoxIsBoundedByThePicture) {
    for (const bool perspective : {false, true}) {
        Scene s(kBlack, 50, 40);
        s.view.cursor_white = Raster(32, 32, kWhite);
        // One unit before the eye plane z + D is 1, so the copies lie 228 x 2279 = 519612 columns
        // apart, and under perspective the size is 32 x 2280 + 1 = 72961.
        s.view.cursor_z = static_cast<std::int16_t>(1 - kD);
        const auto l = cursor_layout(example_viewing(1, perspective), 3, 4, s.view.cursor_z, 32, 32);
        ASSERT_TRUE(l);
        EXPECT_GT(l->box_width(), 10000) << perspective;
        s.draw(3, 4, perspective);
        // From (3, 4) to the edges of the 50 x 40 picture there are 47 columns and 36 rows,
        // whatever the size of the full box.
        EXPECT_EQ(s.view.under_cursor.width(), 47) << perspective;
        EXPECT_EQ(s.view.under_cursor.height(), 36) << perspective;
        restore_under_cursor(s.anaglyph, s.view);
        EXPECT_EQ(s.anaglyph, Raster(50, 40, kBlack)) << perspective;
    }
}

TEST(CursorReadoutText, Forms) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((CursorReadout{12, 30, std::nullopt, false}.text()), QStringLiteral("x: 12 y: 30"));
    EXPECT_EQ((CursorReadout{12, 30, -5, true}.text()), QStringLiteral("x: 12 y: 30 z: -5"));
    EXPECT_EQ((CursorReadout{-3, 0, 32767, true}.text()), QStringLiteral("x: -3 y: 0 z: 32767"));
}

TEST(CursorDepthSteps, NearerStopsOneUnitBeforeTheEyesFartherStopsAtTheTop) {
    // Each row gives the depth, the viewing distance if known, and the depth after one step
    // nearer. With D = 100, -98 may go to -99, but -99 stays because -100 would be the eye plane.
    // A depth already beyond it (-150), an unknown distance and the lowest 16-bit value stay as
    // they are.
    struct {
        std::int16_t z;
        std::optional<std::int64_t> d;
        std::int16_t nearer;
    } cases[] = {{0, 100, -1}, {-98, 100, -99},      {-99, 100, -99},          {-150, 100, -150},
                 {0, 0, 0},    {5, std::nullopt, 5}, {-32768, 1000000, -32768}};
    for (const auto& c : cases) EXPECT_EQ(cursor_step_nearer(c.z, c.d), c.nearer) << c.z;
    EXPECT_EQ(cursor_step_farther(-99), -98);
    EXPECT_EQ(cursor_step_farther(32766), 32767);
    EXPECT_EQ(cursor_step_farther(32767), 32767);
}

TEST(CursorPictures, MissingFilesKeepThePictureAnInvalidOneStopsTheLoad) {
    QTemporaryDir dir;
    const QString black = dir.filePath(QStringLiteral("cursorb.bmp"));
    const QString white = dir.filePath(QStringLiteral("cursorw.bmp"));
    ViewState v;
    v.cursor_black = Raster(2, 2, 0x111111);
    // Neither file exists yet: the black picture keeps its earlier content and the white one stays
    // empty, without an error.
    load_cursor_pictures(v, black, white);
    EXPECT_EQ(v.cursor_black, Raster(2, 2, 0x111111));
    EXPECT_TRUE(v.cursor_white.empty());

    // Only the white file is written, which shows that a missing black file does not stop the
    // white one from loading.
    ASSERT_TRUE(Raster(3, 2, kWhite).to_qimage().save(white, "BMP"));
    load_cursor_pictures(v, black, white);
    EXPECT_EQ(v.cursor_white, Raster(3, 2, kWhite));

    QFile bad(black);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    // Emptied so that the last check can tell whether the valid white file, still in the folder,
    // was read after the bad black one.
    v.cursor_white.clear();
    try {
        load_cursor_pictures(v, black, white);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_TRUE(v.cursor_white.empty());  // the light picture after it was not read
}

}  // namespace
