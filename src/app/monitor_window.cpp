#include "app/monitor_window.h"

#include "app/command.h"
#include "app/control_size.h"
#include "app/controls.h"
#include "core/base/file_path.h"
#include "core/files/calibration.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <climits>

namespace derovar {

namespace {
// The label stands 16 pixels right of the line's start, and the line has 81 pixels
// before "autodetect", as the design has them.
constexpr int kLabelIndent = 16;
constexpr int kLineColumnWidth = 81;
}  // namespace

int spin_value(const QSpinBox* box) {
    bool ok = false;
    const int v = box->locale().toInt(box->cleanText(), &ok);
    return ok ? v : 0;
}

bool spin_empty(const QSpinBox* box) { return box->cleanText().isEmpty(); }

Tf_monitor::Tf_monitor(AppModel& model, Dialogs& dialogs) : QWidget(nullptr), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Tf_monitor"));
    setWindowTitle(QStringLiteral("установки монитора"));
    move(528, 72);

    se_ppi = named<QSpinBox>("se_ppi", this);
    se_ppi->setMinimumSize(105, 22);
    // A scale is a count of pixels: a negative entry would be stored as a number the
    // file reader refuses, so the field takes none.
    se_ppi->setRange(0, INT_MAX);
    se_ppi->setValue(0);
    se_ppi->setToolTip(QStringLiteral("сколько пикселей в 1 см."));

    // The line is measured with a ruler on the screen: it is drawn at its own length
    // from the left of its column, outside the layout, whatever its length.
    S = named<QFrame>("S", this);
    S->resize(84, 1);
    S->setAutoFillBackground(true);
    QPalette p = S->palette();
    p.setColor(QPalette::Window, Qt::black);
    S->setPalette(p);

    Label1 = named<QLabel>("Label1", QStringLiteral("длина этой линии- 1см."), this);
    Label1->setIndent(kLabelIndent);

    b_auto = make_button(this, "b_auto", QStringLiteral("autodetect"));
    // Its hint is kept but not shown as a tooltip.
    b_auto->setStatusTip(QStringLiteral("попытаться установить автоматически"));

    b_exits =
        make_button(this, "b_exits", QStringLiteral("save and exit"), QStringLiteral("сохранить настройки монитора"));

    // The number at the left; the label above the line's column and the button beside
    // it; "save and exit" across the window below.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 8, 7, 16);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(1);
    grid->addWidget(se_ppi, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(b_auto, 1, 2);
    grid->setColumnMinimumWidth(1, kLineColumnWidth);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(2, 6);
    auto* exits = new QHBoxLayout;
    exits->setContentsMargins(8, 0, 0, 0);
    exits->addWidget(b_exits);
    grid->addLayout(exits, 3, 0, 1, 3);

    on_command(se_ppi, &QSpinBox::textChanged, this, dialogs_, &Tf_monitor::se_ppiChange);
    on_command(b_auto, &QPushButton::clicked, this, dialogs_, &Tf_monitor::b_autoClick);
    on_command(b_exits, &QPushButton::clicked, this, dialogs_, &Tf_monitor::b_exitsClick);
    fit_to_texts();
}

void Tf_monitor::fit_to_texts() {
    Label1->setMinimumSize(at_least({kLabelIndent + 118, 13}, Label1));
    b_auto->setFixedSize(at_least({57, 19}, b_auto));
    b_exits->setMinimumSize(at_least({249, 25}, b_exits));
    // The window is not resizable: the design's client area, or what the texts need.
    setFixedSize(layout()->sizeHint().expandedTo(QSize(264, 89)));
    place_line();
}

void Tf_monitor::place_line() {
    // From the left of the label's column, level with the middle of "autodetect".
    S->move(Label1->x(), b_auto->geometry().center().y());
    S->raise();
}

void Tf_monitor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_to_texts();
}

double Tf_monitor::ppi() const {
    if (ppi_source_) return ppi_source_();
    const QScreen* s = screen();
    return s != nullptr ? s->logicalDotsPerInchY() : 96.0;
}

void Tf_monitor::take_focus() {
    raise();
    activateWindow();
    FormActivate();
}

void Tf_monitor::FormActivate() {
    se_ppi->setValue(model_.ppcm != 0 ? static_cast<int>(std::min<std::uint32_t>(model_.ppcm, INT_MAX))
                                      : ppcm_from_ppi(ppi()));
}

void Tf_monitor::se_ppiChange() {
    if (spin_empty(se_ppi)) return;
    S->resize(std::min(spin_value(se_ppi), QWIDGETSIZE_MAX), S->height());
}

void Tf_monitor::b_autoClick() { se_ppi->setValue(auto_ppcm_from_ppi(ppi())); }

void Tf_monitor::b_exitsClick() {
    if (!spin_empty(se_ppi)) model_.ppcm = static_cast<std::uint32_t>(std::max(spin_value(se_ppi), 0));
    const QString path = model_.data_file(QStringLiteral("sett.set"));
    if (!model_.file_stamps.may_replace(this, dialogs_, path)) return;
    on_file(path, [&] { write_ppcm(model_.ppcm, native_path(path)); });
    model_.file_stamps.read(path);
    if (focus_window_ != nullptr) {
        focus_window_->raise();
        focus_window_->activateWindow();
    }
}

void Tf_monitor::FormClose() {
    if (focus_window_ != nullptr) {
        focus_window_->raise();
        focus_window_->activateWindow();
    }
}

bool Tf_monitor::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) run_command(this, dialogs_, [this] { FormActivate(); });
    const bool handled = QWidget::event(e);
    // The layout has placed the controls by now (it sees these events first).
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) place_line();
    return handled;
}

void Tf_monitor::closeEvent(QCloseEvent* event) {
    // The window stays open for the whole run.
    event->ignore();
    FormClose();
}

}  // namespace derovar
