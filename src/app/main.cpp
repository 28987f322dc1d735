#include "app/app_model.h"
#include "app/app_windows.h"
#include "app/application.h"
#include "app/dialogs.h"

int main(int argc, char** argv) {
    derovar::Application app(argc, argv);
    derovar::QtDialogs dialogs;
    app.set_dialogs(&dialogs);

    derovar::AppModel model;
    model.data_dir = derovar::Application::applicationDirPath();

    derovar::AppWindows windows(model, dialogs);
    windows.show_main();
    return derovar::Application::exec();
}
