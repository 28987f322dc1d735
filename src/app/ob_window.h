#pragma once
// Tob, the object table: the working copy of the scene, one row per scene record.

#include "app/app_model.h"

#include <QMainWindow>

namespace derovar {

class Dialogs;

class Tob : public QMainWindow {
    Q_OBJECT
public:
    Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window);

    // Rebuilds `objects` from the rows; callable without any dialog.
    void make1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppModel& model_;
    Dialogs& dialogs_;
    QWidget* main_window_;
};

}  // namespace derovar
