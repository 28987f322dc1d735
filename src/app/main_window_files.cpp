// The picture file commands of the main window: stereo pairs (two pictures, an
// MPO file or a side-by-side picture), anaglyphs and flat pictures loaded and
// saved. Saves take their format from the name's extension.
#include "app/command.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/off_thread.h"
#include "core/base/busy_scope.h"
#include "core/base/date_time.h"
#include "core/base/file_path.h"
#include "core/cursor/cursor_patch.h"
#include "core/files/pair_file.h"
#include "core/files/picture_file.h"
#include "core/raster/text_picture.h"
#include "core/stereo/split.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

namespace derovar {

namespace {
const QString kFilter = QStringLiteral("bitmap|*.bmp|all|*.*|png|*.png|jpeg|*.jpg;*.jpeg");
// A pair load and the pair save also offer the MPO files of stereo cameras.
const QString kPairFilter = kFilter + QStringLiteral("|mpo|*.mpo");

// A stereo pair in one file: an MPO file (by its name's extension) by its MP
// index, any other picture as left half | right half.
bool is_mpo_name(const QString& name) { return derovar::is_mpo_name(native_path(name)); }

// Reading and writing run off the window thread, the progress in `bar` (see
// run_off_thread); the pictures they read stay as they are meanwhile.
StereoPair read_pair_file(QProgressBar* bar, const QString& name) {
    return on_file(name, [&] {
        const std::string path = native_path(name);
        StereoPair pair;
        run_off_thread(
            [&](WorkProgress& progress) {
                pair = is_mpo_name(name) ? read_mpo(path) : split_side_by_side(read_picture(path, &progress));
            },
            bar);
        return pair;
    });
}

// Errors name the file, and which picture of a pair it was to be.
const QString kLeftPicture = QStringLiteral("левое изображение");
const QString kRightPicture = QStringLiteral("правое изображение");

Raster read_picture_named(QProgressBar* bar, const QString& name, const QString& which = QString()) {
    return on_file(
        name,
        [&] {
            Raster picture;
            run_off_thread([&](WorkProgress& progress) { picture = read_picture(native_path(name), &progress); }, bar);
            return picture;
        },
        which);
}

void write_picture_named(QProgressBar* bar, const QString& name, const Raster& picture,
                         const QString& which = QString()) {
    on_file(
        name,
        [&] {
            run_off_thread([&](WorkProgress& progress) { write_picture(native_path(name), picture, &progress); }, bar);
        },
        which);
}

// `source` stretched over a w x h picture by nearest neighbour, width and height
// independently; a cancelled or empty source leaves the picture white.
Raster stretched(const Raster& source, QSize size) {
    Raster out(size.width(), size.height(), kWhite);
    copy_rect(out, out.rect(), source, source.rect(), Rop::Copy);
    return out;
}
}  // namespace

std::optional<QString> TForm1::ask_open(const QString& title, bool pair) {
    auto name = dialogs_.open_file(this, {title, model_.data_dir, pair ? kPairFilter : kFilter, od_name_});
    if (name) od_name_ = *name;
    return name;
}

std::optional<QString> TForm1::ask_save(const QString& title, bool pair) {
    auto name = dialogs_.save_file(this, {title, model_.data_dir, pair ? kPairFilter : kFilter, sd_name_});
    if (name) sd_name_ = *name;
    return name;
}

void TForm1::show_unrestorable_flat() {
    const QSize size = Pc->widget(3)->size();
    i_pl->set_picture(white_with_text(size.width(), size.height(), QStringLiteral("невозможно восстановить"), QFont(),
                                      size.width() / 2, size.height() / 2));
}

void TForm1::N3Click() {
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    const QSize page_control = Pc->size();
    const Raster white(page_control.width(), page_control.height(), kWhite);
    // An MPO file chosen for the left picture holds the right one too.
    const auto left_name = ask_open(QStringLiteral("загрузим левое изображение"), true);
    if (left_name && is_mpo_name(*left_name)) {
        const StereoPair pair = read_pair_file(pb, *left_name);
        show_loaded_pair(pair.left, pair.right);
        remember_pair({*left_name});
        return;
    }
    const Raster left = left_name ? read_picture_named(pb, *left_name, kLeftPicture) : white;
    const auto right_name = ask_open(QStringLiteral("загрузим правое изображение"), true);
    const Raster right = right_name ? read_picture_named(pb, *right_name, kRightPicture) : white;
    show_loaded_pair(left, right);
    if (left_name && right_name) remember_pair({*left_name, *right_name});
}

void TForm1::open_pair(const QStringList& names) {
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    if (names.size() == 1) {
        const StereoPair pair = read_pair_file(pb, names[0]);
        show_loaded_pair(pair.left, pair.right);
    } else if (names.size() == 2) {
        const Raster left = read_picture_named(pb, names[0], kLeftPicture);
        const Raster right = read_picture_named(pb, names[1], kRightPicture);
        show_loaded_pair(left, right);
    } else {
        return;
    }
    remember_pair(names);
}

void TForm1::sbs1Click() {
    const auto name = ask_open(QStringLiteral("загрузим стереопару из одного файла"), true);
    if (!name) return;
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    const StereoPair pair = read_pair_file(pb, *name);
    show_loaded_pair(pair.left, pair.right);
    remember_pair({*name});
}

void TForm1::show_loaded_pair(const Raster& left, const Raster& right) {
    if (!dialogs_.ask_yes_no(this, QStringLiteral("реальный размер?"), QStringLiteral("что скажите?"))) {
        I_r->set_picture(stretched(right, Pc->widget(2)->size()));
        I_l->set_picture(stretched(left, Pc->widget(1)->size()));
    } else {
        I_r->set_picture(right);
        I_l->set_picture(left);
    }
    show_unrestorable_flat();
    tbChange();
    start_photo_depth();

    set_status(1, QStringLiteral("рисунок загружен"));
    set_status(0, QStringLiteral("готово"));
    sb->repaint();
}

void TForm1::save1Click() {
    // An MPO name chosen for the left picture takes the right one too, as a load
    // of such a file gives both.
    const auto left_name = ask_save(QStringLiteral("сохраним левое изображение"), true);
    if (left_name && is_mpo_name(*left_name)) {
        on_file(*left_name, [&] {
            run_off_thread(
                [&](WorkProgress&) {
                    write_mpo(native_path(*left_name), rows_of(I_l->picture()), rows_of(I_r->picture()));
                },
                pb);
        });
        return;
    }
    if (left_name) write_picture_named(pb, *left_name, I_l->picture(), kLeftPicture);
    if (const auto name = ask_save(QStringLiteral("сохраним правое изображение")))
        write_picture_named(pb, *name, I_r->picture(), kRightPicture);
}

void TForm1::N5Click() {
    const auto name = ask_open(QStringLiteral("загрузим анаглифное изображение"));
    if (!name) return;
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    set_status(1, QStringLiteral("строю рисунок"));
    set_status(0, QStringLiteral("рисунка нет"));
    sb->repaint();

    const Raster loaded = read_picture_named(pb, *name);
    // The pair split from it replaces any photograph's, and its depth.
    stop_photo_depth();
    // The picture split below; kept here, since events that run in between may
    // replace what the anaglyph view shows.
    const Raster p = dialogs_.ask_yes_no(this, QStringLiteral("реальный размер?"), QStringLiteral("что скажете?"))
                         ? loaded
                         : stretched(loaded, Pc->widget(0)->size());
    i_iv->set_picture(p);

    // A monotonic clock: the shown time is right across midnight and clock changes.
    QElapsedTimer clock;
    clock.start();
    const int active = Pc->currentIndex();
    Pc->setCurrentIndex(0);
    QCoreApplication::processEvents();

    // Progress: position 0 at the start, maximum (W - 1) div 10, position x div 10
    // after column x.
    pb->setValue(0);
    pb->setMaximum(p.width() > 0 ? (p.width() - 1) / 10 : 0);
    const auto progress = [this](int x) { pb->setValue(x / 10); };

    I_l->set_picture(split_eye(p, Eye::Left, model_.glasses, progress));
    Pc->setCurrentIndex(1);
    QCoreApplication::processEvents();

    I_r->set_picture(split_eye(p, Eye::Right, model_.glasses, progress));
    Pc->setCurrentIndex(2);
    QCoreApplication::processEvents();

    show_unrestorable_flat();
    tbChange();

    set_status(1, QStringLiteral("готов"));
    set_status(0, QStringLiteral("рисунок построен"));
    Pc->setCurrentIndex(active);
    set_status(2, QStringLiteral("время построения: ") + elapsed_time_text(clock.elapsed(), QLocale()));
    pb->setValue(pb->maximum());
    sb->repaint();
}

void TForm1::savepicture1Click() {
    // The file gets the anaglyph without the 3D cursor; the cursor comes back at
    // the next mouse move.
    restore_under_cursor(i_iv->picture(), model_.view);
    i_iv->update();
    if (const auto name = ask_save(QStringLiteral("сохраним анаглиф"))) write_picture_named(pb, *name, i_iv->picture());
}

void TForm1::savedepth1Click() {
    const auto name = ask_save(QStringLiteral("сохраним карту глубины"));
    if (!name) return;
    // The codes must come back exactly: PNG or BMP, never a lossy format.
    if (QFileInfo(*name).suffix().compare(u"png", Qt::CaseInsensitive) == 0)
        write_picture_named(pb, *name, model_.view.depth_map);
    else
        on_file(*name, [&] {
            run_off_thread([&](WorkProgress&) { write_bmp(native_path(*name), model_.view.depth_map); }, pb);
        });
}

void TForm1::N2Click() {
    if (const auto name = ask_save(QStringLiteral("сохраним плоское изображение")))
        write_picture_named(pb, *name, i_pl->picture());
}

}  // namespace derovar
