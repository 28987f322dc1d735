#include "support/app_fixture.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>

using namespace derovar;

class Cursor : public AppFixture {
protected:
    // A mouse move without a pressed button, as tracking delivers it.
    void move_mouse(const char* view, int x, int y) {
        PictureView* v = find<PictureView>(view);
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), v->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }
    // A wheel turn over `target`, the pointer at (x, y) of the anaglyph view.
    void turn_wheel(QWidget* target, int delta, int x = 7, int y = 9) {
        // The position goes through screen coordinates: (7, 9) of the anaglyph view stays the same
        // screen point whichever widget receives the event, so the read-out can be compared with
        // fixed numbers.
        const QPointF global = find<PictureView>("i_iv")->mapToGlobal(QPointF(x, y));
        QWheelEvent e(target->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
    // Needs start() first, for the checkbox to be found. Both pictures must be in place before the
    // click that loads them. The click toggles, so a second call would switch the cursor off and
    // fail the assertion.
    void switch_cursor_on() {
        install_data_file(QStringLiteral("cursorw.bmp"));
        install_data_file(QStringLiteral("cursorb.bmp"));
        find<QCheckBox>("CB1")->click();
        ASSERT_TRUE(find<QCheckBox>("CB1")->isChecked());
    }
};

TEST_F(Cursor, CheckingLoadsTheShippedPicturesAndHidesThePointer) {
    start();
    switch_cursor_on();
    const Raster& white = model.view.cursor_white;
    const Raster& black = model.view.cursor_black;
    ASSERT_FALSE(white.empty());
    ASSERT_EQ(black.width(), white.width());
    // A white shape on black and a black shape on white, nothing in between.
    int lit = 0, dark = 0;
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x) {
            ASSERT_TRUE(white.pixel(x, y) == 0 || white.pixel(x, y) == 0xFFFFFF);
            ASSERT_TRUE(black.pixel(x, y) == 0 || black.pixel(x, y) == 0xFFFFFF);
            lit += white.pixel(x, y) == 0xFFFFFF;
            dark += black.pixel(x, y) == 0;
        }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, lit);  // the dark part outlines the light one
    EXPECT_EQ(find<PictureView>("i_iv")->cursor().shape(), Qt::BlankCursor);

    find<QCheckBox>("CB1")->click();
    EXPECT_EQ(find<PictureView>("i_iv")->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(Cursor, AnInvalidDarkPictureIsReportedAndStopsTheSwitch) {
    start();
    install_data_file(QStringLiteral("cursorw.bmp"));
    QFile bad(dir.filePath(QStringLiteral("cursorb.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not really");
    bad.close();
    find<QCheckBox>("CB1")->click();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Bitmap image is not valid"));
    EXPECT_EQ(dialogs.error_details()[0], dir.filePath(QStringLiteral("cursorb.bmp"))) << "which file is broken";
    EXPECT_TRUE(find<QCheckBox>("CB1")->isChecked());
    EXPECT_TRUE(model.view.cursor_white.empty());
    EXPECT_NE(find<PictureView>("i_iv")->cursor().shape(), Qt::BlankCursor);
}

TEST_F(Cursor, ReadOutsOverEveryView) {
    start();
    move_mouse("i_iv", 12, 30);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 12 y: 30"));
    auto* pc = find<QTabWidget>("Pc");
    const struct {
        int page;
        const char* view;
    } views[] = {{1, "I_l"}, {2, "I_r"}, {3, "i_pl"}};
    for (const auto& v : views) {
        // The column differs per page (4, 5, 6), so a text left over from the view before cannot
        // pass for the new read-out.
        pc->setCurrentIndex(v.page);
        move_mouse(v.view, 3 + v.page, 40);
        EXPECT_EQ(form().status(1), QStringLiteral("x: %1 y: 40").arg(3 + v.page)) << v.view;
    }
    // The flat view never draws the cursor, even while it is on.
    switch_cursor_on();
    move_mouse("i_pl", 5, 6);
    EXPECT_EQ(form().status(1), QStringLiteral("x: 5 y: 6"));
    EXPECT_TRUE(find<PictureView>("i_pl")->picture().empty());
}

TEST_F(Cursor, WheelWithTheCursorOff) {
    start();
    // A marker text tells "status not written" apart from "same text written again".
    form().set_status(1, QStringLiteral("before"));
    turn_wheel(find<QWidget>("Panel1"), -120);  // toward the user: nothing at all
    EXPECT_EQ(form().status(1), QStringLiteral("before"));
    EXPECT_EQ(model.view.cursor_z, 0);
    turn_wheel(find<QWidget>("Panel1"), 120, 7, 9);  // away: only the read-out
    EXPECT_EQ(form().status(1), QStringLiteral("x: 7 y: 9"));
    EXPECT_EQ(model.view.cursor_z, 0);
}

// A step takes 120 units, and a smaller turn is kept for the next event: 60 leaves the depth at 0,
// another 60 makes it 1. One event of 360 then adds three steps at once, giving 4.
TEST_F(Cursor, HalfNotchesAddUpToOneStep) {
    start();
    switch_cursor_on();
    auto* iv = find<PictureView>("i_iv");
    turn_wheel(iv, 60);
    EXPECT_EQ(model.view.cursor_z, 0);
    turn_wheel(iv, 60);
    EXPECT_EQ(model.view.cursor_z, 1);
    turn_wheel(find<QWidget>("b_create"), 360);  // three notches over another control
    EXPECT_EQ(model.view.cursor_z, 4);
}

TEST_F(Cursor, DepthStopsAtTheLargest16BitValue) {
    start();
    switch_cursor_on();
    // One below the limit, so the two notches of 240 would give 32768, which a signed 16-bit value
    // cannot hold; the depth must stop at 32767 instead of wrapping to a negative one.
    model.view.cursor_z = 32766;
    turn_wheel(find<PictureView>("i_iv"), 240);
    EXPECT_EQ(model.view.cursor_z, 32767);
    EXPECT_FALSE(model.view.busy);
}
