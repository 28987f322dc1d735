#include "app/monitor_window.h"

#include <QCloseEvent>

namespace derovar {

Tf_monitor::Tf_monitor(AppModel& model, Dialogs& dialogs) : QWidget(nullptr), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Tf_monitor"));
    setWindowTitle(QStringLiteral("установки монитора"));
    resize(264, 89);
    move(528, 72);
}

void Tf_monitor::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (focus_window_ != nullptr) focus_window_->activateWindow();
}

}  // namespace derovar
