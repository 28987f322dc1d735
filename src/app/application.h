#pragma once
// The application object. Its notify() is the last line of defence: an exception
// that a handler let through is shown as an error box instead of reaching Qt's
// event loop, which does not support exceptions.

#include <QApplication>

namespace derovar {

class Dialogs;

// Qt wants a private runtime folder (XDG_RUNTIME_DIR) that a plain X login or a
// container does not set; without it Qt makes its own fallback folder and warns on
// every start. This makes the same fallback quietly, before the application object
// exists: a folder in the temporary folder, the user's own, closed to others. Where
// that cannot be had, the variable stays unset and Qt says so as before.
void provide_runtime_dir();

// The interface is Russian: Qt's own texts (the buttons of message boxes, file
// dialogs, the editors' menus) are put into Russian as well, from Qt's translations.
// False where they are not installed; the texts then stay English.
bool install_qt_translations(QCoreApplication& app);

class Application : public QApplication {
public:
    // Also installs Qt's Russian texts.
    Application(int& argc, char** argv);
    void set_dialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace derovar
