#include "app/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextDocument>

namespace derovar {

QString qt_filter(const QString& windows_filter) {
    const QStringList parts = windows_filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i],
                                             QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

namespace {
std::optional<QString> run_file_dialog(QWidget* parent, const Dialogs::FileRequest& r, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, r.title, r.folder, qt_filter(r.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Existing files are replaced without a question, as the program always did.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.initial_name.isEmpty()) dialog.selectFile(r.initial_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}
}  // namespace

std::optional<QString> QtDialogs::open_file(QWidget* parent, const FileRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::save_file(QWidget* parent, const FileRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptSave);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& text, const QString& caption) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::ask_yes_no_cancel(QWidget* parent, const QString& text, const QString& caption) {
    switch (QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

void QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
    case Icon::Information: qicon = QMessageBox::Information; break;
    case Icon::Warning: qicon = QMessageBox::Warning; break;
    case Icon::Error: qicon = QMessageBox::Critical; break;
    case Icon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox box(qicon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::error(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    // The detail in sight below the text rather than behind a "details" button: it
    // is short, and it is what the user needs to act on the error. Both shown as
    // they are, since a file's name may hold anything, markup too (the detail as
    // escaped rich text: the box gives its format to the main text only); both
    // selectable, so that a path can be copied.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) box.setInformativeText(Qt::convertFromPlainText(detail));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

}  // namespace derovar
