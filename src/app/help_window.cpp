#include "app/help_window.h"

#include "app/controls.h"
#include "core/base/errors.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace derovar {

HelpWindow::HelpWindow(QString index_file, QWidget* parent)
    : QWidget(parent, Qt::Window),
      index_file_(std::move(index_file)),
      browser_(named<QTextBrowser>("help_browser", this)) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("Derovar — справка"));
    browser_->setOpenExternalLinks(false);

    // The browser itself takes Alt+Left, Alt+Right and Alt+Up (back, forward, the first
    // place shown: the contents); the buttons say so.
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = make_button(this, name, caption, hint);
        b->setFocusPolicy(Qt::NoFocus);  // the keyboard stays in the text
        return b;
    };
    back_ = button("help_back", QStringLiteral("< назад"), QStringLiteral("к предыдущему месту (Alt+←)"));
    forward_ = button("help_forward", QStringLiteral("вперёд >"), QStringLiteral("к следующему месту (Alt+→)"));
    contents_ = button("help_contents", QStringLiteral("содержание"), QStringLiteral("к оглавлению (Alt+↑)"));
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents_, &QPushButton::clicked, this, [this] { browser_->setSource(contents_url()); });
    // A link clicked with the mouse stays selected as the text's focus. The browser keeps
    // that selection in the history entry of the place it leaves and, on coming back there,
    // scrolls to the selected link, which lies in the contents: forward after back showed the
    // contents' list instead of the section. Each move therefore drops the selection, leaving
    // the view where the move put it.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        QScrollBar* h = browser_->horizontalScrollBar();
        QScrollBar* v = browser_->verticalScrollBar();
        const int x = h->value();
        const int y = v->value();
        QTextCursor cursor = browser_->textCursor();
        cursor.clearSelection();
        browser_->setTextCursor(cursor);
        h->setValue(x);
        v->setValue(y);
    });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(contents_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(640, 560);
}

QUrl HelpWindow::contents_url() const {
    QUrl url = QUrl::fromLocalFile(index_file_);
    url.setFragment(QStringLiteral("contents"));
    return url;
}

void HelpWindow::show_contents() {
    // Checked before anything changes, so a missing file, or a directory of that name, leaves the
    // window as it was.
    if (!QFileInfo(index_file_).isFile()) throw Error(("Файл справки не найден: " + index_file_).toStdString());
    browser_->setSource(contents_url());
    // show() does nothing to a window already visible, so the next two calls bring it forward.
    show();
    raise();
    activateWindow();
}

}  // namespace derovar
