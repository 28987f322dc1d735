// Recomposition with shift and the picture file commands of the main window.
#include "app/command.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "core/files/picture_file.h"
#include "core/cursor/cursor_patch.h"
#include "core/stereo/recompose.h"
#include "core/raster/text_picture.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>

#include <chrono>

namespace derovar {

namespace {
const QString kFilter = QStringLiteral("bitmap|*.bmp|all|*.*");
constexpr int kHomeX = 25;  // tb's home position: no horizontal shift
constexpr int kHomeY = 20;  // tbv's home position: no vertical shift

// `source` stretched over a w x h picture by nearest neighbour, width and height
// independently; a cancelled or empty source leaves the picture white.
Raster stretched(const Raster& source, QSize size) {
    Raster out(size.width(), size.height(), kWhite);
    copy_rect(out, out.rect(), source, source.rect(), Rop::Copy);
    return out;
}

std::string local_name(const QString& name) { return name.toLocal8Bit().toStdString(); }
}  // namespace

std::optional<QString> TForm1::ask_open(const QString& title) {
    auto name = dialogs_.open_file(this, {title, model_.data_dir, kFilter, od_name_});
    if (name) od_name_ = *name;
    return name;
}

std::optional<QString> TForm1::ask_save(const QString& title) {
    auto name = dialogs_.save_file(this, {title, model_.data_dir, kFilter, sd_name_});
    if (name) sd_name_ = *name;
    return name;
}

void TForm1::show_unrestorable_flat() {
    const QSize size = Pc->widget(3)->size();
    i_pl->set_picture(white_with_text(size.width(), size.height(), QStringLiteral("невозможно восстановить"),
                                      QFont(), size.width() / 2, size.height() / 2));
}

void TForm1::tbChange() {
    ViewState& v = model_.view;
    // Runs inside other commands too (loads, the render, b_v), so it gives back
    // the busy flag it found.
    BusyScope busy(v.busy, BusyScope::restore_on_exit);
    ++recompositions_;
    const int dx = tb->value() - kHomeX;
    const int dy = tbv->value() - kHomeY;
    // The vertical number reads upward: positive when the right picture went up.
    set_status(1, QStringLiteral("смещение %1:%2").arg(dx).arg(tbv->maximum() / 2 - tbv->value()));
    set_status(0, QStringLiteral("рисунка нет"));
    sb->repaint();

    i_iv->set_picture(recompose(I_l->picture(), I_r->picture(), dx, dy));

    // A recomposed picture carries no depth: the cursor is drawn everywhere and
    // puts nothing back from the old picture.
    v.depth_map.reset(i_iv->width(), i_iv->height(), kWhite);
    v.under_cursor.clear();
    v.cursor_x = 0;
    v.cursor_y = 0;

    set_status(0, QStringLiteral("готово"));
    sb->repaint();
}

void TForm1::b_vClick() {
    // Each setting that moves a bar recomposes on its own (valueChanged); the
    // last run, always at zero shift, follows.
    tb->setValue(kHomeX);
    tbv->setValue(kHomeY);
    tbChange();
}

void TForm1::N3Click() {
    BusyScope busy(model_.view.busy, BusyScope::clear_on_exit);
    const QSize page_control = Pc->size();
    auto load = [&](const QString& title) {
        const auto name = ask_open(title);
        return name ? read_picture(local_name(*name)) : Raster(page_control.width(), page_control.height(), kWhite);
    };
    const Raster left = load(QStringLiteral("загрузим левое изображение"));
    const Raster right = load(QStringLiteral("загрузим правое изображение"));

    if (!dialogs_.ask_yes_no(this, QStringLiteral("реальный размер?"), QStringLiteral("что скажите?"))) {
        I_r->set_picture(stretched(right, Pc->widget(2)->size()));
        I_l->set_picture(stretched(left, Pc->widget(1)->size()));
    } else {
        I_r->set_picture(right);
        I_l->set_picture(left);
    }
    show_unrestorable_flat();
    tbChange();

    set_status(1, QStringLiteral("рисунок загружен"));
    set_status(0, QStringLiteral("готово"));
    sb->repaint();
}

void TForm1::save1Click() {
    if (const auto name = ask_save(QStringLiteral("сохраним левое изображение")))
        write_bmp(local_name(*name), I_l->picture());
    if (const auto name = ask_save(QStringLiteral("сохраним правое изображение")))
        write_bmp(local_name(*name), I_r->picture());
}

void TForm1::N5Click() {
    const auto name = ask_open(QStringLiteral("загрузим анаглифное изображение"));
    if (!name) return;
    BusyScope busy(model_.view.busy, BusyScope::clear_on_exit);
    set_status(1, QStringLiteral("строю рисунок"));
    set_status(0, QStringLiteral("рисунка нет"));
    sb->repaint();

    const Raster loaded = read_picture(local_name(*name));
    // The picture split below; kept here, since events that run in between may
    // replace what the anaglyph view shows.
    const Raster p = dialogs_.ask_yes_no(this, QStringLiteral("реальный размер?"), QStringLiteral("что скажете?"))
                         ? loaded
                         : stretched(loaded, Pc->widget(0)->size());
    i_iv->set_picture(p);

    // A monotonic clock: the shown time is right across midnight and clock changes.
    const auto start = std::chrono::steady_clock::now();
    const int active = Pc->currentIndex();
    Pc->setCurrentIndex(0);
    QCoreApplication::processEvents();

    // Progress: position 0 at the start, maximum (W - 1) div 10, position x div 10
    // after column x.
    pb->setValue(0);
    pb->setMaximum(p.width() > 0 ? (p.width() - 1) / 10 : 0);
    const auto progress = [this](int x) { pb->setValue(x / 10); };

    I_l->set_picture(split_eye(p, Eye::Left, progress));
    Pc->setCurrentIndex(1);
    QCoreApplication::processEvents();

    I_r->set_picture(split_eye(p, Eye::Right, progress));
    Pc->setCurrentIndex(2);
    QCoreApplication::processEvents();

    show_unrestorable_flat();
    tbChange();

    set_status(1, QStringLiteral("готов"));
    set_status(0, QStringLiteral("рисунок построен"));
    Pc->setCurrentIndex(active);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    set_status(2, QStringLiteral("время построения: ") +
                      QTime(0, 0).addMSecs(static_cast<int>(elapsed.count())).toString(QStringLiteral("H:mm:ss")));
    pb->setValue(pb->maximum());
    sb->repaint();
}

void TForm1::savepicture1Click() {
    // The file gets the anaglyph without the 3D cursor; the cursor comes back at
    // the next mouse move.
    restore_under_cursor(i_iv->picture(), model_.view);
    i_iv->update();
    if (const auto name = ask_save(QStringLiteral("сохраним анаглиф"))) write_bmp(local_name(*name), i_iv->picture());
}

void TForm1::N2Click() {
    if (const auto name = ask_save(QStringLiteral("сохраним плоское изображение")))
        write_bmp(local_name(*name), i_pl->picture());
}

}  // namespace derovar
