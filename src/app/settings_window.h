#pragma once
// Tfm_set, the viewer profiles window.

#include "app/app_model.h"

#include <QWidget>

namespace derovar {

class Dialogs;
class Tf_monitor;

class Tfm_set : public QWidget {
    Q_OBJECT
public:
    Tfm_set(AppModel& model, Dialogs& dialogs, Tf_monitor* monitor);

    // Reads the profiles and the calibration and shows the current profile.
    void load_profiles();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppModel& model_;
    Dialogs& dialogs_;
    Tf_monitor* monitor_;
};

}  // namespace derovar
