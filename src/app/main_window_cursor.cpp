// The 3D cursor, the read-outs and the view controls of the main window.
#include "app/main_window.h"

#include "core/cursor/cursor_patch.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>

namespace derovar {

namespace {
constexpr int kWheelNotch = 120;
}

std::optional<CursorViewing> TForm1::cursor_viewing() const {
    if (model_.users.empty()) return std::nullopt;
    const r_user& u = model_.users[static_cast<std::size_t>(valid_user_index(model_.users.size(), model_.user_index))];
    return CursorViewing{u.screen_distance, u.eye_distance, u.vert_offset, persp_factor_value(u), model_.ppcm};
}

void TForm1::rgClick() {
    const std::uint32_t colour = rg_index() == 1 ? kWhite : kBlack;
    Raster& picture = i_iv->picture();
    if (picture.empty()) picture.reset(i_iv->width(), i_iv->height(), kWhite);
    // Only the view's rectangle: a loaded picture larger than the view keeps the rest.
    picture.fill_rect({0, 0, i_iv->width(), i_iv->height()}, colour);
    ViewState& v = model_.view;
    v.under_cursor.clear();
    v.cursor_x = 0;
    v.cursor_y = 0;
    i_iv->update();
}

void TForm1::CB1Click() {
    ViewState& v = model_.view;
    if (CB1->isChecked()) {
        load_cursor_pictures(v, model_.data_file(QStringLiteral("cursorb.bmp")),
                             model_.data_file(QStringLiteral("cursorw.bmp")));
        i_iv->setCursor(Qt::BlankCursor);  // the 3D cursor stands in for the pointer
    } else {
        i_iv->unsetCursor();
        restore_under_cursor(i_iv->picture(), v);
        i_iv->update();
    }
}

void TForm1::Button1Click() {
    const QScreen* s = screen();
    if (s == nullptr) return;
    const QRect area = s->geometry();
    const QRect frame = frameGeometry();
    // A window larger than the screen goes to its top-left corner.
    move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
         area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

void TForm1::i_ivMouseMove(int x, int y) {
    ViewState& v = model_.view;
    const bool enabled = CB1->isChecked() && Pc->currentIndex() == 0;
    Raster& picture = i_iv->picture();
    // The view gets a white picture of its own size the first time the cursor draws on it.
    if (enabled && !v.busy && !v.cursor_white.empty() && picture.empty())
        picture.reset(i_iv->width(), i_iv->height(), kWhite);
    const CursorReadout r =
        draw_cursor(picture, v, {x, y, i_iv->width(), i_iv->height(), cursor_viewing(), cb_per->isChecked(), enabled});
    set_status(1, r.text());
    if (r.drawn) i_iv->repaint();
}

void TForm1::I_lMouseMove(int x, int y) {
    set_status(1, CursorReadout{x, y, std::nullopt, false}.text());
}

void TForm1::FormMouseWheelDown(int x, int y) {
    if (!CB1->isChecked()) return;
    ViewState& v = model_.view;
    const std::optional<CursorViewing> viewing = cursor_viewing();
    v.cursor_z = cursor_step_nearer(v.cursor_z, viewing ? std::optional(cursor_view_distance(*viewing)) : std::nullopt);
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
