// The view controls of the main window: the shift track bars and the
// recomposition they run, the background colour and the centring button.
#include "app/main_window.h"

#include "core/base/busy_scope.h"
#include "core/cursor/cursor_patch.h"
#include "core/stereo/compose.h"

#include <QScreen>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

namespace derovar {

void TForm1::set_sliders_home() {
    tb->setValue(kTbHome);
    tbv->setValue(kTbvHome);
}

void TForm1::tbChange() {
    ViewState& v = model_.view;
    // Runs inside other commands too (loads, the render, b_v), so it gives back
    // the busy flag it found.
    BusyScope busy(v.busy, BusyScope::RestoreOnExit);
    const int dx = tb->value() - kTbHome;
    const int dy = tbv->value() - kTbvHome;
    // The vertical number reads upward: positive when the right picture went up.
    set_status(1, QStringLiteral("смещение %1:%2").arg(dx).arg(tbv->maximum() / 2 - tbv->value()));
    set_status(0, QStringLiteral("рисунка нет"));
    sb->repaint();

    i_iv->set_picture(compose(I_l->picture(), I_r->picture(),
                              {.glasses = model_.glasses, .method = model_.method, .dx = dx, .dy = dy}));

    // A recomposed picture carries no depth but a photograph's, moved with the
    // right picture: elsewhere the cursor is drawn everywhere. It puts nothing back
    // from the old picture.
    reset_depth_map(dx, dy);
    v.under_cursor.clear();
    v.cursor_x = 0;
    v.cursor_y = 0;
    anaglyph_recomposed_ = true;

    set_status(0, QStringLiteral("готово"));
    sb->repaint();
}

void TForm1::b_vClick() {
    // Each setting that moves a bar recomposes on its own (valueChanged); the
    // last run, always at zero shift, follows.
    set_sliders_home();
    tbChange();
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
    anaglyph_recomposed_ = false;
    i_iv->update();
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

}  // namespace derovar
