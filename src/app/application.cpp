#include "app/application.h"

#include "app/dialogs.h"

#include <exception>

namespace derovar {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Derovar"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (dialogs_ != nullptr) dialogs_->error(activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        if (dialogs_ != nullptr) dialogs_->error(activeWindow(), QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace derovar
