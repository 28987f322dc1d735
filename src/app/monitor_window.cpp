#include "app/monitor_window.h"

#include "app/command.h"
#include "core/base/file_path.h"
#include "core/files/calibration.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <climits>

namespace derovar {

int spin_value(const QSpinBox* box) {
    bool ok = false;
    const int v = box->locale().toInt(box->cleanText(), &ok);
    return ok ? v : 0;
}

bool spin_empty(const QSpinBox* box) { return box->cleanText().isEmpty(); }

Tf_monitor::Tf_monitor(AppModel& model, Dialogs& dialogs) : QWidget(nullptr), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Tf_monitor"));
    setWindowTitle(QStringLiteral("установки монитора"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(264, 89);
    move(528, 72);

    se_ppi = new QSpinBox(this);
    se_ppi->setObjectName(QStringLiteral("se_ppi"));
    se_ppi->setGeometry(0, 16, 105, 22);
    // A scale is a count of pixels: a negative entry would be stored as a number the
    // file reader refuses, so the field takes none.
    se_ppi->setRange(0, INT_MAX);
    se_ppi->setValue(0);
    se_ppi->setToolTip(QStringLiteral("сколько пикселей в 1 см."));

    S = new QFrame(this);
    S->setObjectName(QStringLiteral("S"));
    S->setGeometry(112, 32, 84, 1);
    S->setAutoFillBackground(true);
    QPalette p = S->palette();
    p.setColor(QPalette::Window, Qt::black);
    S->setPalette(p);

    Label1 = new QLabel(QStringLiteral("длина этой линии- 1см."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(128, 8, 118, 13);

    b_auto = new QPushButton(QStringLiteral("autodetect"), this);
    b_auto->setObjectName(QStringLiteral("b_auto"));
    b_auto->setGeometry(200, 22, 57, 19);
    // Its hint is kept but not shown as a tooltip.
    b_auto->setStatusTip(QStringLiteral("попытаться установить автоматически"));

    b_exits = new QPushButton(QStringLiteral("save and exit"), this);
    b_exits->setObjectName(QStringLiteral("b_exits"));
    b_exits->setGeometry(8, 48, 249, 25);
    b_exits->setToolTip(QStringLiteral("сохранить настройки монитора"));

    connect(se_ppi, &QSpinBox::textChanged, this, [this] { run_command(this, dialogs_, [this] { se_ppiChange(); }); });
    connect(b_auto, &QPushButton::clicked, this, [this] { run_command(this, dialogs_, [this] { b_autoClick(); }); });
    connect(b_exits, &QPushButton::clicked, this, [this] { run_command(this, dialogs_, [this] { b_exitsClick(); }); });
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
    write_ppcm(model_.ppcm, native_path(model_.data_file(QStringLiteral("sett.set"))));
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
    return QWidget::event(e);
}

void Tf_monitor::closeEvent(QCloseEvent* event) {
    // The window stays open for the whole run.
    event->ignore();
    FormClose();
}

}  // namespace derovar
