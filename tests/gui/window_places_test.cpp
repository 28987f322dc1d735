// Where the windows open: side by side without covering one another on a first run,
// and where the user left them on the next.
#include "app/window_places.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QScreen>

#include <gmock/gmock.h>

using namespace derovar;

namespace {
using support::PrintTo;

std::array<QWidget*, kWindowSlots> all_windows(AppWindows& w) {
    return {w.main.get(), w.ob.get(), w.monitor.get(), w.settings.get()};
}

// The frames of the real windows at their start sizes, with a title bar and borders.
std::array<QSize, kWindowSlots> frames_of(AppWindows& w) {
    std::array<QSize, kWindowSlots> frames;
    const auto windows = all_windows(w);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = windows[i]->size().grownBy({4, 30, 4, 4});
    return frames;
}

struct Screen {
    const char* desc;
    QRect area;               // available geometry: the screen less its panels
    bool main_in_the_centre;  // where room allows, the design's place
};

class StartPlaces : public AppFixture, public testing::WithParamInterface<Screen> {};

TEST_P(StartPlaces, NoWindowCoversAnotherAndAllAreOnTheScreen) {
    start();
    const Screen& s = GetParam();
    const auto places = start_places(s.area, frames_of(*windows), 8);
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(s.area.contains(places[i])) << i;
        for (std::size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(places[i].intersects(places[j])) << i << j;
    }
    EXPECT_EQ(places[kMainWindow].center() == s.area.center(), s.main_in_the_centre);
}

INSTANTIATE_TEST_SUITE_P(Table, StartPlaces,
                         testing::Values(Screen{"laptop_1366x768_with_a_panel", {0, 0, 1366, 740}, false},
                                         Screen{"full_hd_1920x1080", {0, 0, 1920, 1050}, true},
                                         Screen{"second_screen_at_1920_0", {1920, 0, 1366, 768}, false}),
                         support::case_name);

TEST(StartPlacesOnASmallScreen, KeepsEveryWindowOnTheScreen) {
    const QRect area(0, 0, 640, 480);
    const auto places = start_places(area, {QSize(600, 470), QSize(560, 270), QSize(300, 130), QSize(200, 360)}, 8);
    for (const QRect& r : places) EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y();
}

class WindowPlacesKept : public AppFixture {};

TEST_F(WindowPlacesKept, FirstRunArrangesTheWindowsThenEachRunReturnsThemWhereTheyWereLeft) {
    // The offscreen screen is 800 x 600: too small for the arrangement, so every
    // window is only kept on it.
    start();
    const QRect area = form().screen()->availableGeometry();
    for (QWidget* w : all_windows(*windows)) EXPECT_TRUE(area.contains(w->frameGeometry().topLeft()));

    const QRect main(30, 40, form().width() + 50, form().height() + 20);
    form().setGeometry(main);
    windows->ob->move(5, 300);
    windows->monitor->move(400, 60);
    find<QAction>("exit1")->trigger();
    windows.reset();

    start();
    EXPECT_EQ(form().geometry(), main);
    EXPECT_EQ(windows->ob->pos(), QPoint(5, 300));
    EXPECT_EQ(windows->monitor->pos(), QPoint(400, 60));
}

}  // namespace
