#include "app/window_places.h"

#include "app/settings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace derovar {

namespace {
using Places = std::array<QRect, kWindowSlots>;
using Frames = std::array<QSize, kWindowSlots>;

// What the window manager is likely to add around a window not shown yet, whose frame
// is still unknown: a title bar and thin borders.
constexpr QMargins kLikelyDecoration(4, 30, 4, 4);

QRect at(int x, int y, QSize size) { return {QPoint(x, y), size}; }

// The places moved so that their bounding box has its centre at `centre`.
Places centred(Places places, QPoint centre) {
    QRect box;
    for (const QRect& r : places) box |= r;
    QRect moved = box;
    moved.moveCenter(centre);
    for (QRect& r : places) r.translate(moved.topLeft() - box.topLeft());
    return places;
}

// The main window in the centre, the calibration window at its right with the profile
// window below that; the table at its left.
Places main_in_the_centre(QRect area, const Frames& f, int gap) {
    Places p;
    p[kMainWindow] = at(0, 0, f[kMainWindow]);
    p[kMainWindow].moveCenter(area.center());
    const QRect& m = p[kMainWindow];
    p[kTableWindow] = at(m.left() - gap - f[kTableWindow].width(), m.top(), f[kTableWindow]);
    p[kMonitorWindow] = at(m.right() + 1 + gap, m.top(), f[kMonitorWindow]);
    p[kProfileWindow] = at(m.right() + 1 + gap, p[kMonitorWindow].bottom() + 1 + gap, f[kProfileWindow]);
    return p;
}

// The same with the table below the main window, flush with its right edge: a wider
// table reaches out to the left, away from the column of the two small windows.
Places main_in_the_centre_table_below(QRect area, const Frames& f, int gap) {
    Places p = main_in_the_centre(area, f, gap);
    p[kTableWindow].moveTopRight(QPoint(p[kMainWindow].right(), p[kMainWindow].bottom() + 1 + gap));
    return p;
}

Places in_three_columns(QRect area, const Frames& f, int gap) {
    Places p;
    p[kTableWindow] = at(0, 0, f[kTableWindow]);
    p[kMonitorWindow] = at(0, f[kTableWindow].height() + gap, f[kMonitorWindow]);
    const int first = std::max(f[kTableWindow].width(), f[kMonitorWindow].width());
    p[kMainWindow] = at(first + gap, 0, f[kMainWindow]);
    p[kProfileWindow] = at(first + gap + f[kMainWindow].width() + gap, 0, f[kProfileWindow]);
    return centred(p, area.center());
}

// The main window over the table in one column, the calibration window over the
// profile window in a second: the narrowest group that keeps every window apart.
Places in_two_columns(QRect area, const Frames& f, int gap) {
    Places p;
    p[kMainWindow] = at(0, 0, f[kMainWindow]);
    p[kTableWindow] = at(0, f[kMainWindow].height() + gap, f[kTableWindow]);
    const int second = std::max(f[kMainWindow].width(), f[kTableWindow].width()) + gap;
    p[kMonitorWindow] = at(second, 0, f[kMonitorWindow]);
    p[kProfileWindow] = at(second, f[kMonitorWindow].height() + gap, f[kProfileWindow]);
    return centred(p, area.center());
}

Places table_below(QRect area, const Frames& f, int gap) {
    Places p;
    p[kMainWindow] = at(0, 0, f[kMainWindow]);
    p[kMonitorWindow] = at(f[kMainWindow].width() + gap, 0, f[kMonitorWindow]);
    p[kProfileWindow] = at(f[kMainWindow].width() + gap, f[kMonitorWindow].height() + gap, f[kProfileWindow]);
    const int first_row = std::max(f[kMainWindow].height(), p[kProfileWindow].bottom() + 1);
    p[kTableWindow] = at(0, first_row + gap, f[kTableWindow]);
    return centred(p, area.center());
}

bool inside(const Places& places, QRect area) {
    return std::all_of(places.begin(), places.end(), [&](const QRect& r) { return area.contains(r); });
}

QString key(const QWidget* window) { return QStringLiteral("windows/") + window->objectName(); }

bool framed(const QWidget* w) { return w->frameGeometry().size() != w->size(); }
}  // namespace

Places start_places(QRect area, const Frames& frames, int gap) {
    for (auto arrangement :
         {main_in_the_centre, main_in_the_centre_table_below, in_three_columns, in_two_columns, table_below}) {
        const Places p = arrangement(area, frames, gap);
        if (inside(p, area)) return p;
    }
    // Nothing fits: the last group from the area's top-left corner, each window then
    // pulled into the area as far as it goes.
    Places p = table_below(area, frames, gap);
    QRect box;
    for (const QRect& r : p) box |= r;
    for (QRect& r : p) {
        r.translate(area.topLeft() - box.topLeft());
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
    }
    return p;
}

std::unique_ptr<QSettings> WindowPlaces::open() const { return open_settings(settings_file_); }

bool WindowPlaces::restore(const std::array<QWidget*, kWindowSlots>& windows) const {
    const auto settings = open();
    for (const QWidget* w : windows)
        if (!settings->contains(key(w))) return false;
    for (QWidget* w : windows) w->restoreGeometry(settings->value(key(w)).toByteArray());
    return true;
}

void WindowPlaces::arrange(const std::array<QWidget*, kWindowSlots>& windows) {
    const QScreen* screen = windows[kMainWindow]->screen();
    if (screen == nullptr) return;
    Frames frames;
    for (int i = 0; i < kWindowSlots; ++i) {
        const QWidget* w = windows[static_cast<std::size_t>(i)];
        // A frame the window manager has not drawn yet is only guessed.
        const QSize frame = w->frameGeometry().size();
        frames[static_cast<std::size_t>(i)] = frame != w->size() ? frame : w->size().grownBy(kLikelyDecoration);
    }
    const Places places = start_places(screen->availableGeometry(), frames, 8);
    for (int i = 0; i < kWindowSlots; ++i)
        windows[static_cast<std::size_t>(i)]->move(places[static_cast<std::size_t>(i)].topLeft());
    // Where the screen is too small for all of them apart, the side windows lie over
    // the main window's lower part rather than under it: the table's menu and its
    // "next row" stay in sight, and a click brings the main window forward.
    for (int i = kTableWindow; i < kWindowSlots; ++i)
        if (places[static_cast<std::size_t>(i)].intersects(places[kMainWindow]))
            windows[static_cast<std::size_t>(i)]->raise();
}

void WindowPlaces::arrange_when_framed(const std::array<QWidget*, kWindowSlots>& windows) {
    arrange(windows);
    std::array<QPointer<QWidget>, kWindowSlots> watched;
    for (std::size_t i = 0; i < watched.size(); ++i) watched[i] = windows[i];
    auto* timer = new QTimer(windows[kMainWindow]);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, watched] {
        std::array<QWidget*, kWindowSlots> now{};
        bool all_framed = true;
        bool all_there = true;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            now[i] = watched[i].data();
            all_there = all_there && now[i] != nullptr;
            all_framed = all_framed && now[i] != nullptr && framed(now[i]);
        }
        if (!all_framed && all_there && clock->elapsed() < 5000) return;
        if (all_framed) arrange(now);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

void WindowPlaces::save(const std::array<QWidget*, kWindowSlots>& windows) const {
    const auto settings = open();
    for (const QWidget* w : windows) settings->setValue(key(w), w->saveGeometry());
}

}  // namespace derovar
