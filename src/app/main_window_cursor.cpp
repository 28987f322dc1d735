// The 3D cursor, its depth by the mouse wheel and the read-outs of the main window.
#include "app/main_window.h"

#include "app/command.h"

#include "core/cursor/cursor_patch.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace derovar {

namespace {
constexpr int kWheelNotch = 120;
}

std::optional<ViewerInputs> TForm1::cursor_viewer() const {
    return model_.viewer(i_iv->width(), i_iv->height(), cb_per->isChecked());
}

void TForm1::CB1Click() {
    ViewState& v = model_.view;
    if (CB1->isChecked()) {
        // Each in turn, so that an error box names the one that failed.
        for (const auto& [name, into] : {std::pair{QStringLiteral("cursorb.bmp"), &v.cursor_black},
                                         std::pair{QStringLiteral("cursorw.bmp"), &v.cursor_white}}) {
            const QString path = model_.data_file(name);
            on_file(path, [&] { load_cursor_picture(path, *into); });
        }
        i_iv->setCursor(Qt::BlankCursor);  // the 3D cursor stands in for the pointer
    } else {
        i_iv->unsetCursor();
        restore_under_cursor(i_iv->picture(), v);
        i_iv->update();
    }
}

void TForm1::i_ivMouseMove(int x, int y) {
    ViewState& v = model_.view;
    const bool enabled = CB1->isChecked() && Pc->currentIndex() == 0;
    Raster& picture = i_iv->picture();
    // The view gets a white picture of its own size the first time the cursor draws on it.
    if (enabled && !v.busy && !v.cursor_white.empty() && picture.empty())
        picture.reset(i_iv->width(), i_iv->height(), kWhite);
    const CursorReadout r = draw_cursor(picture, v, {x, y, cursor_viewer(), enabled, model_.glasses});
    set_status(1, r.text());
    if (r.drawn) i_iv->repaint();
}

void TForm1::I_lMouseMove(int x, int y) { set_status(1, CursorReadout{x, y, std::nullopt, false}.text()); }

void TForm1::FormMouseWheelDown(int x, int y) {
    if (!CB1->isChecked()) return;
    ViewState& v = model_.view;
    const std::optional<ViewerInputs> viewer = cursor_viewer();
    v.cursor_z =
        cursor_step_nearer(v.cursor_z, viewer ? std::optional<std::int64_t>(view_distance(*viewer)) : std::nullopt);
    i_ivMouseMove(x, y);
}

void TForm1::FormMouseWheelUp(int x, int y) {
    ViewState& v = model_.view;
    if (CB1->isChecked()) v.cursor_z = cursor_step_farther(v.cursor_z);
    i_ivMouseMove(x, y);
}

void TForm1::wheel_turned(int delta, QPoint global_pos) {
    wheel_rest_ += delta;
    const QPoint p = i_iv->mapFromGlobal(global_pos);
    // Touchpads send deltas smaller than a notch; only whole notches move the cursor.
    while (wheel_rest_ >= kWheelNotch) {
        wheel_rest_ -= kWheelNotch;
        command([this, p] { FormMouseWheelUp(p.x(), p.y()); });
    }
    while (wheel_rest_ <= -kWheelNotch) {
        wheel_rest_ += kWheelNotch;
        command([this, p] { FormMouseWheelDown(p.x(), p.y()); });
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        wheel_turned(wheel->angleDelta().y(), wheel->globalPosition().toPoint());
        return true;  // the window's, not the control's: it would arrive again at each parent
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace derovar
