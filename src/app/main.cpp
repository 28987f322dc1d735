#include "app/app_model.h"
#include "app/app_windows.h"
#include "app/application.h"
#include "app/dialogs.h"
#include "core/base/safe_file.h"

#include <QIcon>

int main(int argc, char** argv) {
    // Before anything can save: a save beyond the file size limit then shows its
    // error box instead of ending the program with the table's rows unsaved, and an
    // interrupt during a save takes its temporary file away.
    derovar::prepare_process_for_saves();
    derovar::provide_runtime_dir();
    derovar::Application app(argc, argv);
    derovar::QtDialogs dialogs;
    app.set_dialogs(&dialogs);

    derovar::AppModel model;
    model.data_dir = derovar::Application::applicationDirPath();
    derovar::Application::setWindowIcon(QIcon(model.data_file(QStringLiteral("icons/derovar-128.png"))));
    derovar::Application::setDesktopFileName(QStringLiteral("derovar"));

    derovar::AppWindows windows(model, dialogs);
    windows.show_main();
    return derovar::Application::exec();
}
