#include "app/application.h"

#include "app/command.h"
#include "app/dialogs.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace derovar {

void provide_runtime_dir() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // For user id 1000 and the temporary folder /tmp this gives /tmp/runtime-derovar-1000. The
    // result of mkdir is ignored because it also fails when an earlier run left the folder; the
    // checks below decide.
    const QByteArray dir = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-derovar-%1").arg(getuid()));
    ::mkdir(dir.constData(), 0700);
    // lstat does not follow a symbolic link, so a link under this name fails S_ISDIR.
    struct stat st {};
    // Only a real folder of this user that no one else may enter: another user could
    // have made the name first.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}

bool install_qt_translations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Derovar"));
    install_qt_translations(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (dialogs_ != nullptr) show_error(activeWindow(), *dialogs_, e);
    } catch (...) {
        if (dialogs_ != nullptr) dialogs_->error(activeWindow(), QStringLiteral("Unknown error"));
    }
    // Reached only after an exception; with no dialogs set, it ends here without a box.
    return false;
}

}  // namespace derovar
