#include "app/app_windows.h"

#include "app/about_window.h"
#include "app/main_window.h"
#include "app/monitor_window.h"
#include "app/ob_window.h"
#include "app/profile_window.h"

#include <QScreen>

namespace derovar {

AppWindows::AppWindows(AppModel& model, Dialogs& dialogs) {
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
}

AppWindows::~AppWindows() {
    // Side windows first: they may refer to the main window.
    settings.reset();
    monitor.reset();
    ob.reset();
    about.reset();
    main.reset();
}

void AppWindows::show_main() {
    // The main window opens in the centre of the screen.
    if (const QScreen* screen = main->screen()) {
        QRect frame = main->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        main->move(frame.topLeft());
    }
    main->show();
    main->raise();
    main->activateWindow();
}

}  // namespace derovar
