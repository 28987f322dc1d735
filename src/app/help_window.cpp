#include "app/help_window.h"

#include "core/base/errors.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace derovar {

HelpWindow::HelpWindow(QString index_file, QWidget* parent)
    : QWidget(parent, Qt::Window), index_file_(std::move(index_file)), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Derovar — справка"));
    browser_->setObjectName(QStringLiteral("help_browser"));
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

void HelpWindow::show_contents() {
    if (!QFileInfo(index_file_).isFile()) throw Error(("Файл справки не найден: " + index_file_).toStdString());
    browser_->setSource(QUrl::fromLocalFile(index_file_));
    browser_->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
}

}  // namespace derovar
