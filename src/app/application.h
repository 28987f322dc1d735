#pragma once
// The application object. Its notify() is the last line of defence: an exception
// that a handler let through is shown as an error box instead of reaching Qt's
// event loop, which does not support exceptions.

#include <QApplication>

namespace derovar {

class Dialogs;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    void set_dialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};

}  // namespace derovar
