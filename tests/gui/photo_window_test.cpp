// Stereo photographs in the main window: the depth found after a pair load, which
// the 3D cursor hides behind and the sliders move, and the alignment command.

#include "app/photo_depth.h"
#include "core/files/picture_file.h"
#include "support/app_fixture.h"
#include "support/example_viewer.h"
#include "support/photo_scenes.h"

#include <QAction>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

using namespace derovar;

namespace {

// The example viewer: e = 228, D = 2280. A pair whose left half stands in front
// (disparity 16: code 228 * 2280 / 244 = 2130, z = -150) and whose right half
// lies nearer the screen (disparity 2: code 2260, z = -20).
class PhotoWindow : public AppFixture {
protected:
    void SetUp() override {
        start();
        model.users = {support::example_profile()};
        model.user_index = 0;
        model.ppcm = support::example::kPpcm;
        install_data_file(QStringLiteral("cursorw.bmp"));
        install_data_file(QStringLiteral("cursorb.bmp"));
        iv = find<PictureView>("i_iv");
        depth = form().findChild<PhotoDepth*>();
        ASSERT_NE(depth, nullptr);
    }

    // Loads the pair at its real size through the menu.
    void load_pair(const Raster& left, const Raster& right) {
        const QString l = dir.filePath(QStringLiteral("left.bmp")), r = dir.filePath(QStringLiteral("right.bmp"));
        write_bmp(l.toStdString(), left);
        write_bmp(r.toStdString(), right);
        dialogs.file_answers = {l, r};
        dialogs.yes_no_answers = {true};
        find<QAction>("N3")->trigger();
    }
    void load_halves() {
        const support::LayeredPair s =
            support::layered_pair(320, 260, {{{-40, 0, 360, 260}, 2, 1}, {{-40, 0, 160, 260}, 16, 2}});
        load_pair(s.pair.left, s.pair.right);
    }
    // Until the depth is found, the window running meanwhile.
    void wait_for_depth() {
        QTRY_VERIFY_WITH_TIMEOUT(!depth->running(), 60000);
        ASSERT_TRUE(depth->disparity().has_value());
    }
    void move_mouse(int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), iv->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(iv, &e);
    }
    // Whether the cursor at depth z, moved to (x, y), changed the anaglyph.
    bool cursor_shows(int x, int y, int z) {
        model.view.cursor_z = static_cast<std::int16_t>(z);
        move_mouse(1, 1);  // away, so that the patch put back is the picture's own
        find<QCheckBox>("CB1")->click();
        const Raster before = iv->picture();
        move_mouse(x, y);
        const bool shows = !(iv->picture() == before);
        find<QCheckBox>("CB1")->click();
        return shows;
    }

    PictureView* iv = nullptr;
    PhotoDepth* depth = nullptr;
};

TEST_F(PhotoWindow, TheCursorHidesBehindTheNearerHalfOfALoadedPair) {
    load_halves();
    wait_for_depth();
    // Behind the nearer half (z = -130 lies behind -150), in front of the farther.
    EXPECT_FALSE(cursor_shows(40, 100, -130));
    EXPECT_TRUE(cursor_shows(230, 100, -130));
    // Brought in front of the nearer half, it shows there too.
    EXPECT_TRUE(cursor_shows(40, 100, -175));
    EXPECT_EQ(form().status(1), QStringLiteral("x: 40 y: 100 z: -175"));
    EXPECT_FALSE(model.view.busy);

    // The right picture moved 10 columns right takes the scene 10 pixels of
    // parallax farther away: the nearer half is at code 228 * 2280 / 234 = 2221.
    find<QSlider>("tb")->setValue(find<QSlider>("tb")->value() + 10);
    EXPECT_TRUE(cursor_shows(40, 100, -130));
    EXPECT_FALSE(cursor_shows(40, 100, -40));
}

// A render replaces the pair: the depth still being found for it is called off,
// and the render's depth map stays.
TEST_F(PhotoWindow, ARenderCallsOffTheDepthOfTheLoadedPair) {
    load_halves();
    EXPECT_TRUE(depth->running());
    find<QPushButton>("b_create")->click();
    const Raster rendered = model.view.depth_map;
    QTRY_VERIFY_WITH_TIMEOUT(depth->idle(), 60000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(depth->disparity().has_value());
    EXPECT_TRUE(model.view.depth_map == rendered);
}

TEST_F(PhotoWindow, AlignmentPutsTheAlignedPairIntoTheViewsWithTheSuggestedShift) {
    // The halves, the right picture moved 9 rows down.
    const support::LayeredPair s =
        support::layered_pair(320, 260, {{{-40, 0, 360, 260}, 2, 1}, {{-40, 0, 160, 260}, 16, 2}});
    Raster moved(320, 260, kWhite);
    copy_rect(moved, {0, 9, 320, 260}, s.pair.right, {0, 0, 320, 251});
    load_pair(s.pair.left, moved);
    find<QSlider>("tbv")->setValue(3);

    find<QPushButton>("b_align")->click();
    EXPECT_TRUE(dialogs.errors().empty());
    const Raster& l = find<PictureView>("I_l")->picture();
    const Raster& r = find<PictureView>("I_r")->picture();
    EXPECT_EQ(l.width(), r.width());
    EXPECT_LT(l.height(), 260 - 8 / 2);
    // The rows agree again: the aligned right picture shows the left one's rows,
    // in the farther half shifted by its disparity of 2.
    int off = 0;
    for (int y = 10; y < l.height() - 10; ++y)
        for (int x = 200; x < l.width() - 20; ++x)
            off += std::abs((l.pixel(x, y) & 0xFF) - (r.pixel(x - 2, y) & 0xFF)) > 24;
    EXPECT_LT(off, (l.height() - 20) * (l.width() - 220) / 20);
    // The nearer half goes to the screen: the right picture 16 columns right.
    EXPECT_NEAR(find<QSlider>("tb")->value() - TForm1::kTbHome, 16, 1);
    EXPECT_EQ(find<QSlider>("tbv")->value(), TForm1::kTbvHome);
    EXPECT_TRUE(form().status(1).startsWith(QStringLiteral("остаток "))) << form().status(1).toStdString();
    EXPECT_FALSE(model.view.busy);
    // Its depth is found for the aligned pair.
    wait_for_depth();
    EXPECT_EQ(depth->disparity()->left.width, l.width());
}

TEST_F(PhotoWindow, AlignmentOfPicturesThatDoNotMatchIsRefusedLeavingThePair) {
    load_pair(support::texture(200, 150, 1), support::texture(200, 150, 2));
    const Raster left = find<PictureView>("I_l")->picture();
    find<QAction>("align1")->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("the pictures do not match: ")))
        << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(find<PictureView>("I_l")->picture() == left);
    EXPECT_EQ(form().status(1), QStringLiteral("не выровнено"));
    EXPECT_FALSE(model.view.busy);
}

}  // namespace
