// Stereo photographs in the main window: the alignment command, and the depth of a
// loaded pair, computed off the window thread, that the 3D cursor hides behind.
#include "app/main_window.h"

#include "app/off_thread.h"
#include "app/photo_depth.h"
#include "core/base/busy_scope.h"
#include "core/photo/alignment.h"
#include "core/photo/disparity.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

namespace derovar {

void TForm1::build_photo_depth() {
    photo_depth_ = new PhotoDepth(this);
    connect(photo_depth_, &PhotoDepth::progress, this, [this](int percent) {
        pb->setMaximum(100);
        pb->setValue(percent);
    });
    connect(photo_depth_, &PhotoDepth::finished, this, [this] { command([this] { show_photo_depth(); }); });
    connect(photo_depth_, &PhotoDepth::failed, this, [this](const QString& why) {
        pb->setValue(0);
        set_status(1, QStringLiteral("глубины нет"));
        sb->setToolTip(why);
    });
}

void TForm1::start_photo_depth() {
    sb->setToolTip(QString());
    photo_depth_->start(I_l->picture(), I_r->picture());
}

void TForm1::stop_photo_depth() { photo_depth_->cancel(); }

void TForm1::reset_depth_map(int dx, int dy) {
    ViewState& v = model_.view;
    const auto& d = photo_depth_->disparity();
    const std::optional<ViewerInputs> viewer = model_.viewer(i_iv->width(), i_iv->height(), cb_per->isChecked());
    if (d && viewer)
        v.depth_map =
            depth_codes(*d, eye_separation(*viewer), view_distance(*viewer), dx, dy, i_iv->width(), i_iv->height());
    else
        v.depth_map.reset(i_iv->width(), i_iv->height(), kWhite);
}

void TForm1::show_photo_depth() {
    // Only the depth changes: the anaglyph and the cursor drawn into it stay, and
    // the cursor's next move tests against the photograph.
    reset_depth_map(tb->value() - kTbHome, tbv->value() - kTbvHome);
    pb->setValue(pb->maximum());
}

void TForm1::align1Click() {
    BusyScope busy(model_.view.busy, BusyScope::ClearOnExit);
    set_status(1, QStringLiteral("выравниваю"));
    sb->repaint();
    PairAlignment a;
    StereoPair aligned;
    try {
        // Off the window thread, which keeps repainting; no command starts meanwhile,
        // so the pictures stay as they are.
        run_off_thread(
            [&](WorkProgress&) {
                a = find_alignment(I_l->picture(), I_r->picture());
                aligned = apply_alignment(I_l->picture(), I_r->picture(), a);
            },
            pb);
    } catch (...) {
        set_status(1, QStringLiteral("не выровнено"));
        throw;
    }
    stop_photo_depth();
    I_l->set_picture(std::move(aligned.left));
    I_r->set_picture(std::move(aligned.right));
    // Each bar that moves recomposes on its own; the last run has both where they
    // belong.
    tb->setValue(std::clamp(kTbHome + a.shift, 0, kTbMax));
    tbv->setValue(kTbvHome);
    tbChange();
    start_photo_depth();
    set_status(1, QStringLiteral("остаток %1 пикс.").arg(a.residual, 0, 'f', 2));
    sb->repaint();
}

}  // namespace derovar
