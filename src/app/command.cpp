#include "app/command.h"

#include "app/dialogs.h"

#include <QString>

#include <exception>
#include <new>

namespace derovar {

bool run_command(QWidget* parent, Dialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::bad_alloc&) {
        dialogs.error(parent, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        dialogs.error(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs.error(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace derovar
