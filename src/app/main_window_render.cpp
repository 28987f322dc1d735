// The create-picture command of the main window: reads the controls and the
// model, runs the core render and shows its pictures.
#include "app/main_window.h"

#include "app/command.h"
#include "app/dialogs.h"
#include "app/monitor_window.h"
#include "app/object_table.h"
#include "core/base/busy_scope.h"
#include "core/base/date_time.h"
#include "core/stereo/render.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

namespace derovar {

namespace {

// Lets window events run at the render's fixed points and moves the progress bar.
class WindowProgress final : public RenderProgress {
public:
    explicit WindowProgress(TForm1& form) : form_(form) {}

    void pending_events(RenderPoint point) override {
        QCoreApplication::processEvents();
        if (point == RenderPoint::Assembled) {
            // The stereo views go white while the scene is being drawn.
            for (PictureView* v : {form_.I_r, form_.I_l}) {
                v->picture().fill(kWhite);
                v->update();
            }
        }
    }
    void progress_maximum(int maximum) override { form_.pb->setMaximum(maximum); }
    void progress(int position) override { form_.pb->setValue(position); }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::b_createClick() {
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    // The geometry needs a current viewer profile; without one nothing is changed.
    if (model_.current_profile() == nullptr) {
        dialogs_.message(
            this, QStringLiteral("Нет профиля зрителя: рисунок не построен. Создайте профиль в окне «настройки»."),
            QStringLiteral("внимание"), Dialogs::Icon::Warning);
        return;
    }
    QElapsedTimer clock;  // monotonic
    clock.start();
    // The rendered pair replaces a photograph's, and its depth.
    stop_photo_depth();
    set_sliders_home();
    set_status(1, QStringLiteral("строю рисунок"));
    set_status(0, QStringLiteral("рисунка нет"));
    sb->repaint();
    if (ob != nullptr) ob->make1Click();
    pb->setValue(0);

    // The four tab pages are identical, but only the shown one is laid out by the
    // tab widget; the others may still carry a stale size, so all take its size.
    const QSize page = Pc->currentWidget()->contentsRect().size();
    for (PictureView* v : {i_iv, I_l, I_r, i_pl}) {
        v->picture().resize(page.width(), page.height());
        v->update();
    }

    RenderOptions o;
    o.viewer = model_.viewer(i_iv->picture().width(), i_iv->picture().height(), cb_per->isChecked()).value();
    o.left_width = I_l->picture().width();
    o.left_height = I_l->picture().height();
    o.right_width = I_r->picture().width();
    o.right_height = I_r->picture().height();
    o.flat_width = i_pl->picture().width();
    o.flat_height = i_pl->picture().height();
    o.depth_coded = cb_an->isChecked();
    o.black_background = rg_index() != 1;
    o.ppi = f_monitor != nullptr ? f_monitor->ppi() : 96.0;
    o.glasses = model_.glasses;

    WindowProgress progress(*this);
    RenderResult r = [&] {
        try {
            return render_scene(model_.objects, o, progress);
        } catch (const Error& e) {
            // The box keeps the standard text; the row of the table that failed (a
            // plain render's figure in the plane of the eyes) stands below it.
            if (*e.cause() == '\0') throw;
            throw FileError(e, QString::fromUtf8(e.cause()));
        }
    }();

    i_pl->set_picture(std::move(r.flat));
    i_iv->set_picture(std::move(r.anaglyph));
    I_l->set_picture(std::move(r.left));
    I_r->set_picture(std::move(r.right));
    model_.view.depth_map = std::move(r.depth_map);
    anaglyph_recomposed_ = false;

    set_sliders_home();
    model_.view.under_cursor.clear();
    model_.view.cursor_x = 0;
    model_.view.cursor_y = 0;
    pb->setValue(pb->maximum());
    set_status(1, QStringLiteral("готов"));
    set_status(0, QStringLiteral("рисунок построен"));
    set_status(2, QStringLiteral("время построения: ") + elapsed_time_text(clock.elapsed(), QLocale()));
}

}  // namespace derovar
