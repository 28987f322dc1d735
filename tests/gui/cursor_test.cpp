#include "support/app_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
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
        const QPointF global = find<PictureView>("i_iv")->mapToGlobal(QPointF(x, y));
        QWheelEvent e(target->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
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
    form().set_status(1, QStringLiteral("before"));
    turn_wheel(find<QWidget>("Panel1"), -120);  // toward the user: nothing at all
    EXPECT_EQ(form().status(1), QStringLiteral("before"));
    EXPECT_EQ(model.view.cursor_z, 0);
    turn_wheel(find<QWidget>("Panel1"), 120, 7, 9);  // away: only the read-out
    EXPECT_EQ(form().status(1), QStringLiteral("x: 7 y: 9"));
    EXPECT_EQ(model.view.cursor_z, 0);
}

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
    model.view.cursor_z = 32766;
    turn_wheel(find<PictureView>("i_iv"), 240);
    EXPECT_EQ(model.view.cursor_z, 32767);
    EXPECT_FALSE(model.view.busy);
}

TEST_F(Cursor, BackgroundChoiceBlanksOnlyTheViewRectangleAndForgetsThePatch) {
    start();
    auto* iv = find<PictureView>("i_iv");
    const int w = iv->width(), h = iv->height();
    iv->set_picture(Raster(w + 20, h + 10, 0x123456));
    model.view.depth_map.set_pixel(1, 1, 777);
    model.view.under_cursor = Raster(4, 4, kWhite);
    model.view.cursor_x = 5;
    model.view.cursor_y = 6;

    find<QRadioButton>("rg_item0")->click();  // "чёрный"
    EXPECT_EQ(form().rg_index(), 0);
    EXPECT_EQ(iv->picture().pixel(0, 0), 0);
    EXPECT_EQ(iv->picture().pixel(w - 1, h - 1), 0);
    EXPECT_EQ(iv->picture().pixel(w, 0), 0x123456);
    EXPECT_EQ(iv->picture().pixel(0, h), 0x123456);
    EXPECT_TRUE(model.view.under_cursor.empty());
    EXPECT_EQ(model.view.cursor_x, 0);
    EXPECT_EQ(model.view.cursor_y, 0);
    EXPECT_EQ(model.view.depth_map.pixel(1, 1), 777);

    // Choosing the selected item again is no change; the other one blanks in white.
    iv->picture().set_pixel(2, 2, 0x55);
    find<QRadioButton>("rg_item0")->click();
    EXPECT_EQ(iv->picture().pixel(2, 2), 0x55);
    find<QRadioButton>("rg_item1")->click();
    EXPECT_EQ(iv->picture().pixel(2, 2), 0xFFFFFF);
}

TEST_F(Cursor, BackgroundChoiceOnAnEmptyViewMakesAPictureOfTheViewSize) {
    start();
    auto* iv = find<PictureView>("i_iv");
    find<QRadioButton>("rg_item0")->click();
    EXPECT_EQ(iv->picture().width(), iv->width());
    EXPECT_EQ(iv->picture().height(), iv->height());
    EXPECT_EQ(iv->picture().pixel(iv->width() - 1, iv->height() - 1), 0);
}

TEST_F(Cursor, CentringPutsAWindowLargerThanTheScreenAtTheCorner) {
    start();
    const QRect screen = form().screen()->geometry();
    form().Button1->click();
    const QRect frame = form().frameGeometry();
    EXPECT_EQ(frame.left(), screen.left() + (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);

    form().resize(screen.width() + 200, screen.height() + 100);
    form().move(screen.left() + 40, screen.top() + 30);
    ASSERT_GT(form().frameGeometry().width(), screen.width());
    form().Button1->click();
    EXPECT_EQ(form().frameGeometry().topLeft(), screen.topLeft());
}
