#pragma once
// Where the four windows open. A first run arranges them so that none covers another;
// later runs put each window back where the user left it (QSettings), as desktop
// programs do.

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

class QSettings;
class QWidget;

namespace derovar {

// The four windows that open at start, in this order in every array below.
inline constexpr int kMainWindow = 0;
inline constexpr int kTableWindow = 1;
inline constexpr int kMonitorWindow = 2;
inline constexpr int kProfileWindow = 3;
inline constexpr int kWindowSlots = 4;

// Frame rectangles (title bar and border included) for windows whose frames have the
// given sizes, inside `area` (the screen's available geometry) with `gap` pixels
// between neighbours. The first arrangement that fits wins:
//   1. the main window in the centre of the area, the table at its left (or, where
//      that leaves no room, below it), the calibration window at its right with the
//      profile window below that;
//   2. the table above the calibration window | the main window | the profile window,
//      all as one group in the centre;
//   3. the main window with the calibration and profile windows at its right, the
//      table below, as one group in the centre.
// When none fits (a small screen or large fonts), the group of arrangement 3 is kept
// inside the area from its top-left corner, and windows may overlap.
[[nodiscard]] std::array<QRect, kWindowSlots> start_places(QRect area, const std::array<QSize, kWindowSlots>& frames,
                                                           int gap);

// The places and sizes the user left the windows in, where QSettings keeps them:
// `settings_file` when given (tests), else the user's own settings of the program.
class WindowPlaces {
public:
    explicit WindowPlaces(QString settings_file) : settings_file_(std::move(settings_file)) {}

    // Puts every window back where it was at the end of the last run; false (and
    // nothing moved) when there is no complete record of that, as on a first run.
    bool restore(const std::array<QWidget*, kWindowSlots>& windows) const;
    // Arranges the windows as start_places() does on the main window's screen, with
    // the frames the window manager has drawn around them, or (where it has not
    // yet) the frames it is likely to draw.
    static void arrange(const std::array<QWidget*, kWindowSlots>& windows);
    // The same now, and again once the window manager has framed every window: a
    // frame's real size (its title bar's height, which grows with the scale and the
    // window manager's theme) is known only when the window is on the screen.
    // Gives up after a few seconds, as without a window manager nothing frames them.
    static void arrange_when_framed(const std::array<QWidget*, kWindowSlots>& windows);
    // Records where the windows are now.
    void save(const std::array<QWidget*, kWindowSlots>& windows) const;

private:
    [[nodiscard]] std::unique_ptr<QSettings> open() const;
    QString settings_file_;
};

}  // namespace derovar
