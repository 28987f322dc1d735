// The view controls of the main window: the shift track bars and their
// recomposition, the reset button, the background colour and the centring button.
#include "core/stereo/compose.h"
#include "support/app_fixture.h"
#include "support/pictures.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

using namespace derovar;

namespace {

// Counts recompositions from outside the window: each one shows "рисунка нет" in
// the picture-state panel and repaints the status bar at once.
class RecompositionCounter : public QObject {
public:
    explicit RecompositionCounter(QLabel* panel) : panel_(panel) { panel_->installEventFilter(this); }
    int count = 0;

protected:
    // The text is read at the moment of the paint, so paints with another text, such as the final
    // "готово", are not counted. Returning false passes the event on, and the panel still draws
    // itself.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && panel_->text() == QStringLiteral("рисунка нет")) ++count;
        return false;
    }

private:
    QLabel* panel_;
};

class ViewControls : public AppFixture {
protected:
    void SetUp() override { start(); }
    // Returns a reference into the view, not a copy. The name must belong to an existing
    // PictureView, since find gives null for a missing one.
    Raster& picture(const char* view) { return find<PictureView>(view)->picture(); }
    QSlider* tb() { return find<QSlider>("tb"); }
    QSlider* tbv() { return find<QSlider>("tbv"); }
};

}  // namespace

TEST_F(ViewControls, TrackBarsRecomposeWithTheirShiftAndResetTheCursorState) {
    const Raster l = scattered(60, 45, 1), r = scattered(60, 45, 2);
    find<PictureView>("I_l")->set_picture(l);
    find<PictureView>("I_r")->set_picture(r);
    const struct {
        int tb, tbv;
        const char* text;
    } cases[] = {{30, 25, "смещение 5:-5"},  {0, 20, "смещение -25:0"}, {25, 0, "смещение 0:20"},
                 {25, 40, "смещение 0:-20"}, {50, 3, "смещение 25:17"}, {25, 20, "смещение 0:0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        model.view.under_cursor = Raster(3, 3);
        model.view.cursor_x = 7;
        model.view.cursor_y = 8;
        model.view.depth_map.fill(5);
        tb()->setValue(c.tb);
        tbv()->setValue(c.tbv);
        EXPECT_EQ(picture("i_iv"), compose(l, r, {.dx = c.tb - 25, .dy = c.tbv - 20}));
        EXPECT_EQ(form().status(1), QString::fromUtf8(c.text));
        EXPECT_EQ(form().status(0), QStringLiteral("готово"));
        EXPECT_TRUE(model.view.under_cursor.empty());
        EXPECT_EQ(model.view.cursor_x, 0);
        EXPECT_EQ(model.view.cursor_y, 0);
        const PictureView* iv = find<PictureView>("i_iv");
        EXPECT_EQ(model.view.depth_map, Raster(iv->width(), iv->height(), kWhite));
        EXPECT_FALSE(model.view.busy);
    }
}

TEST_F(ViewControls, RecomposingInsideAnotherCommandKeepsBusySet) {
    // Stands in for a command already under way: the recomposition must still happen, yet leave
    // the flag as it found it.
    model.view.busy = true;
    tb()->setValue(30);
    EXPECT_TRUE(model.view.busy);
    EXPECT_EQ(form().status(1), QStringLiteral("смещение 5:0"));
    model.view.busy = false;
    // 31 rather than 30 again, since an unchanged value would trigger no recomposition.
    tb()->setValue(31);
    EXPECT_FALSE(model.view.busy);
}

TEST_F(ViewControls, ResetButtonRecomposesOnceForItselfAndOnceForEachBarItMoves) {
    // runs is 1 for the button itself plus 1 for each bar away from its rest position: 0 and 40
    // move both bars, giving 3.
    const struct { int tb, tbv, runs; } cases[] = {{25, 20, 1}, {30, 20, 2}, {25, 5, 2}, {0, 40, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tb << "," << c.tbv);
        tb()->setValue(c.tb);
        tbv()->setValue(c.tbv);
        // Created after the bars are set, so their own recompositions are not counted. It goes out
        // of scope with each round, and the next starts from zero.
        RecompositionCounter recompositions(find<QLabel>("sb_panel0"));
        find<QPushButton>("b_v")->click();
        EXPECT_EQ(recompositions.count, c.runs);
        EXPECT_EQ(tb()->value(), 25);
        EXPECT_EQ(tbv()->value(), 20);
        EXPECT_EQ(form().status(1), QStringLiteral("смещение 0:0"));
    }
}

TEST_F(ViewControls, BackgroundChoiceBlanksOnlyTheViewRectangleAndForgetsThePatch) {
    auto* iv = find<PictureView>("i_iv");
    const int w = iv->width(), h = iv->height();
    // The picture is 20 wider and 10 taller than the view, which leaves pixels outside the view
    // rectangle to check.
    iv->set_picture(Raster(w + 20, h + 10, 0x123456));
    model.view.depth_map.set_pixel(1, 1, 777);
    model.view.under_cursor = Raster(4, 4, kWhite);
    model.view.cursor_x = 5;
    model.view.cursor_y = 6;

    find<QRadioButton>("rg_item0")->click();  // "чёрный"
    EXPECT_EQ(form().rg_index(), 0);
    EXPECT_EQ(iv->picture().pixel(0, 0), 0);
    EXPECT_EQ(iv->picture().pixel(w - 1, h - 1), 0);
    // Column w and row h are the first ones outside the rectangle, next to the last blanked pixel
    // at w - 1, h - 1.
    EXPECT_EQ(iv->picture().pixel(w, 0), 0x123456);
    EXPECT_EQ(iv->picture().pixel(0, h), 0x123456);
    EXPECT_TRUE(model.view.under_cursor.empty());
    EXPECT_EQ(model.view.cursor_x, 0);
    EXPECT_EQ(model.view.cursor_y, 0);
    // Unlike a recomposition, a background choice leaves the depth map alone.
    EXPECT_EQ(model.view.depth_map.pixel(1, 1), 777);

    // Choosing the selected item again is no change; the other one blanks in white.
    iv->picture().set_pixel(2, 2, 0x55);
    find<QRadioButton>("rg_item0")->click();
    // 0x55 is neither black nor white, so a second blanking would have wiped it out.
    EXPECT_EQ(iv->picture().pixel(2, 2), 0x55);
    find<QRadioButton>("rg_item1")->click();
    EXPECT_EQ(iv->picture().pixel(2, 2), 0xFFFFFF);
}

TEST_F(ViewControls, BackgroundChoiceOnAnEmptyViewMakesAPictureOfTheViewSize) {
    auto* iv = find<PictureView>("i_iv");
    find<QRadioButton>("rg_item0")->click();
    EXPECT_EQ(iv->picture().width(), iv->width());
    EXPECT_EQ(iv->picture().height(), iv->height());
    EXPECT_EQ(iv->picture().pixel(iv->width() - 1, iv->height() - 1), 0);
}

TEST_F(ViewControls, CentringPutsAWindowLargerThanTheScreenAtTheCorner) {
    const QRect screen = form().screen()->geometry();
    form().Button1->click();
    const QRect frame = form().frameGeometry();
    // Half the free space goes on each side: an 800 wide screen and a 600 wide frame give a left
    // edge 100 from the screen's.
    EXPECT_EQ(frame.left(), screen.left() + (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);

    form().resize(screen.width() + 200, screen.height() + 100);
    // Moved off the corner first, so that the click has to bring the window back.
    form().move(screen.left() + 40, screen.top() + 30);
    // Makes sure the resize took effect. Plain centring would now give a negative offset, about
    // -100 across, where the corner is expected.
    ASSERT_GT(form().frameGeometry().width(), screen.width());
    form().Button1->click();
    EXPECT_EQ(form().frameGeometry().topLeft(), screen.topLeft());
}
