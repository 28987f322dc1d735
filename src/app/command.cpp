/*
 * Turns exceptions into the text and detail of an error box, and runs commands so that none
 * escapes.
 */
#include "app/command.h"

#include "app/dialogs.h"

#include <new>

namespace derovar {

// With which "left", path "/a.bmp" and cause "File too large" the result is "left: /a.bmp", then
// the cause on a second line; an empty cause adds no line.
QString file_error_detail(const QString& path, const Error& error, const QString& which) {
    QString detail = which.isEmpty() ? path : which + QStringLiteral(": ") + path;
    if (*error.cause() != '\0') detail += QLatin1Char('\n') + QString::fromUtf8(error.cause());
    return detail;
}

void show_error(QWidget* parent, Dialogs& dialogs, const std::exception& e) {
    const auto* file_error = dynamic_cast<const FileError*>(&e);
    dialogs.error(parent, QString::fromUtf8(e.what()), file_error != nullptr ? file_error->detail() : QString());
}

bool run_command(QWidget* parent, Dialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, its base class, which would otherwise take it and show the
        // library's own what() text.
        dialogs.error(parent, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        show_error(parent, dialogs, e);
    } catch (...) {
        dialogs.error(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace derovar
