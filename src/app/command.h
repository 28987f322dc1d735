#pragma once
// The command boundary: what escapes a command is caught here and shown in the
// standard error box; the program goes on. Nothing is thrown into Qt's event loop.

#include <functional>

class QWidget;

namespace derovar {

class Dialogs;

// Runs `command`; an exception that escapes it is shown through `dialogs.error`.
// Returns false when the command ended by an error.
bool run_command(QWidget* parent, Dialogs& dialogs, const std::function<void()>& command);

// Sets a busy flag for the life of the scope. `clear_on_exit` gives the flag false
// on every exit (the long commands); otherwise the value found is put back (the
// recomposition, which also runs inside other commands).
class BusyScope {
public:
    enum Mode { clear_on_exit, restore_on_exit };
    BusyScope(bool& flag, Mode mode) : flag_(flag), found_(flag), mode_(mode) { flag_ = true; }
    ~BusyScope() { flag_ = mode_ == clear_on_exit ? false : found_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
    bool found_;
    Mode mode_;
};

}  // namespace derovar
