#include "app/ob_window.h"

#include <QCloseEvent>

namespace derovar {

Tob::Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window)
    : QMainWindow(nullptr), model_(model), dialogs_(dialogs), main_window_(main_window) {
    setObjectName(QStringLiteral("Tob"));
    setWindowTitle(QStringLiteral("объекты"));
    resize(526, 237);
    move(18, 129);
}

void Tob::make1Click() {}

void Tob::closeEvent(QCloseEvent* event) {
    // The table stays open for the whole run; closing it hands the focus back.
    event->ignore();
    if (main_window_ != nullptr) main_window_->activateWindow();
}

}  // namespace derovar
