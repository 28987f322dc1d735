#pragma once
// Tf_monitor, the monitor calibration: screen pixels per centimetre.

#include "app/app_model.h"

#include <QWidget>

namespace derovar {

class Dialogs;

class Tf_monitor : public QWidget {
    Q_OBJECT
public:
    Tf_monitor(AppModel& model, Dialogs& dialogs);
    // The window that takes the focus when a close of this one is refused.
    void set_focus_window(QWidget* window) { focus_window_ = window; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppModel& model_;
    Dialogs& dialogs_;
    QWidget* focus_window_ = nullptr;
};

}  // namespace derovar
