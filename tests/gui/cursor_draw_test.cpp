/*
 * Drives the main window's drawn cursor with synthetic mouse and wheel events, then reads the
 * outcome from the anaglyph picture, the status text and the cursor state in the model. Setup
 * leaves the cursor switched on over a picture of one colour, so a single comparison tells whether
 * anything was drawn. Mouse moves set the position, while wheel turns step the depth.
 */
#include "support/app_fixture.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QWheelEvent>

using namespace derovar;

// The cursor drawn by the main window over its anaglyph view, with a profile whose
// view distance is 10 cm x 10 px/cm = 100.
class CursorDraw : public AppFixture {
protected:
    // The cursor pictures are installed before CB1 is clicked, since switching on loads them. The
    // fill comes last, so nothing drawn during setup can remain in the picture that untouched()
    // compares with.
    void SetUp() override {
        start();
        r_user u;
        set_owner_name(u, QStringLiteral("тест"));
        u.screen_distance = 10;
        u.eye_distance = 6;
        model.users = {u};
        model.user_index = 0;
        model.ppcm = 10;
        install_data_file(QStringLiteral("cursorw.bmp"));
        install_data_file(QStringLiteral("cursorb.bmp"));
        find<QCheckBox>("CB1")->click();
        iv = find<PictureView>("i_iv");
        iv->set_picture(Raster(iv->width(), iv->height(), 0x336699));
    }
    void move_mouse(int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), iv->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(iv, &e);
    }
    void turn_wheel(int delta, int x, int y) {
        const QPointF global = iv->mapToGlobal(QPointF(x, y));
        QWheelEvent e(QPointF(x, y), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(iv, &e);
    }
    [[nodiscard]] bool untouched() const { return iv->picture() == Raster(iv->width(), iv->height(), 0x336699); }

    PictureView* iv = nullptr;
};

TEST_F(CursorDraw, FollowsTheMouseAndLeavesWhenSwitchedOff) {
    move_mouse(20, 25);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 20 y: 25 z: 0"));
    EXPECT_FALSE(untouched());
    EXPECT_EQ(model.view.cursor_x, 20);
    EXPECT_EQ(model.view.cursor_y, 25);
    EXPECT_FALSE(model.view.busy);
    // The shipped picture's ring is lit for both eyes: white at z = 0.
    EXPECT_EQ(iv->picture().pixel(20 + 15, 25 + 5), 0xFFFFFF);

    move_mouse(100, 90);
    EXPECT_EQ(iv->picture().pixel(20 + 15, 25 + 5), 0x336699);
    find<QCheckBox>("CB1")->click();
    EXPECT_TRUE(untouched());
}

// At a view distance of 100 the depth stops at -99. From -98 one notch (-120) reaches it; the two
// notches of -240 would lead to -101 and are held at -99.
TEST_F(CursorDraw, WheelTowardTheUserStopsOneUnitBeforeTheEyes) {
    model.view.cursor_z = -98;
    turn_wheel(-120, 30, 40);
    EXPECT_EQ(model.view.cursor_z, -99);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 30 y: 40 z: -99"));
    const Raster drawn = iv->picture();
    turn_wheel(-240, 30, 40);
    EXPECT_EQ(model.view.cursor_z, -99);
    EXPECT_EQ(iv->picture(), drawn);  // redrawn in the same place
    EXPECT_FALSE(model.view.busy);
}

TEST_F(CursorDraw, StepsOnAnotherTabChangeTheDepthButDrawNothing) {
    find<QTabWidget>("Pc")->setCurrentIndex(1);
    // The events still go to the anaglyph view although another page is in front. Two notches take
    // the depth from 0 to 2, which the read-out shows only once page 0 is back.
    turn_wheel(120, 30, 40);
    turn_wheel(120, 30, 40);
    EXPECT_EQ(model.view.cursor_z, 2);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 30 y: 40"));
    EXPECT_TRUE(untouched());
    find<QTabWidget>("Pc")->setCurrentIndex(0);
    move_mouse(30, 40);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 30 y: 40 z: 2"));
}

TEST_F(CursorDraw, BackgroundSwitchBlanksTheCursorAndTheNextDrawPutsNothingBack) {
    move_mouse(20, 25);
    find<QRadioButton>("rg_item0")->click();
    // The new cursor starts at (120, 100), clear of the 32 x 32 square checked below, so that
    // square shows only what removing the first cursor left behind.
    move_mouse(120, 100);
    // Where the first cursor was, the blank black stays.
    for (int y = 25; y < 57; ++y)
        for (int x = 20; x < 52; ++x) ASSERT_EQ(iv->picture().pixel(x, y), 0) << x << "," << y;
}

TEST_F(CursorDraw, NoProfileShowsTheDepthButDrawsNothing) {
    model.users.clear();
    move_mouse(20, 25);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 20 y: 25 z: 0"));
    EXPECT_TRUE(untouched());
    turn_wheel(-120, 20, 25);
    EXPECT_EQ(model.view.cursor_z, 0);
    EXPECT_FALSE(model.view.busy);
}
