#include "app/app_windows.h"

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/monitor_window.h"
#include "app/object_table.h"
#include "app/profile_window.h"
#include "app/window_places.h"

namespace derovar {

// main is built before ob, and monitor before settings, because the later constructors take those
// pointers; links the other way are set once both ends exist.
AppWindows::AppWindows(AppModel& model, Dialogs& dialogs) : settings_file_(model.settings_file) {
    main = std::make_unique<TForm1>(model, dialogs);
    about = std::make_unique<Tmen>();
    ob = std::make_unique<Tob>(model, dialogs, main.get());
    ob->show();
    monitor = std::make_unique<Tf_monitor>(model, dialogs);
    monitor->show();
    settings = std::make_unique<Tfm_set>(model, dialogs, monitor.get());
    settings->show();
    monitor->set_focus_window(settings.get());
    settings->set_main_window(main.get());
    main->set_side_windows(about.get(), ob.get(), monitor.get(), settings.get());
    // Where the user leaves the windows is where they open next time.
    QObject::connect(main.get(), &TForm1::closing, main.get(), [this] { WindowPlaces(settings_file_).save(all()); });
}

AppWindows::~AppWindows() {
    // Side windows first: they may refer to the main window.
    settings.reset();
    monitor.reset();
    ob.reset();
    about.reset();
    main.reset();
}

// Saving, restoring and arranging all receive this order; the About box is not among them.
std::array<QWidget*, 4> AppWindows::all() const { return {main.get(), ob.get(), monitor.get(), settings.get()}; }

void AppWindows::show_main() {
    if (!WindowPlaces(settings_file_).restore(all())) WindowPlaces::arrange_when_framed(all());
    main->show();
    main->raise();
    main->activateWindow();
}

}  // namespace derovar
