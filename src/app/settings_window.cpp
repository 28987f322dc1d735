/*
 * Sets up the window's name, title and geometry, and refuses close requests.
 */
#include "app/settings_window.h"

#include <QCloseEvent>

namespace derovar {

Tfm_set::Tfm_set(AppModel& model, Dialogs& dialogs, Tf_monitor* monitor)
    : QWidget(nullptr), model_(model), dialogs_(dialogs), monitor_(monitor) {
    // WindowPlaces builds its settings key from the object name, so renaming loses the stored
    // place.
    setObjectName(QStringLiteral("Tfm_set"));
    setWindowTitle(QStringLiteral("настройки"));
    resize(168, 310);
    move(319, 209);
}

void Tfm_set::load_profiles() {}

void Tfm_set::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace derovar
