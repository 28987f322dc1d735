#pragma once
// The command boundary: what escapes a command is caught here and shown in the
// standard error box; the program goes on. Nothing is thrown into Qt's event loop.

#include "core/base/errors.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace derovar {

class Dialogs;

// An error of work on a file the user named or the program keeps: the error's
// own text, and the detail that the error box shows below it (see on_file).
class FileError : public Error {
public:
    FileError(const Error& error, QString detail) : Error(error), detail_(std::move(detail)) {}
    [[nodiscard]] const QString& detail() const noexcept { return detail_; }

private:
    QString detail_;
};

// The detail of an error of work on `path`: the path, after `which` (which
// picture of a pair: "левое изображение") where given, and the error's cause on
// a line of its own where its text stands for one ("Cannot create file X" for
// "File too large").
QString file_error_detail(const QString& path, const Error& error, const QString& which = QString());

// What `work` returns; an Error it throws comes back as a FileError with the
// detail above, its text unchanged.
template <typename Work>
decltype(auto) on_file(const QString& path, Work&& work, const QString& which = QString()) {
    try {
        return work();
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw FileError(e, file_error_detail(path, e, which));
    }
}

// Shows `e` in the standard error box, with its detail where it has one.
void show_error(QWidget* parent, Dialogs& dialogs, const std::exception& e);

// Runs `command`; an exception that escapes it is shown through `dialogs.error`.
// Returns false when the command ended by an error.
bool run_command(QWidget* parent, Dialogs& dialogs, const std::function<void()>& command);

}  // namespace derovar
