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

}  // namespace derovar
