#pragma once
// The program's help: an HTML document beside the executable, shown in a browser
// window that opens at its contents.

#include <QWidget>

class QTextBrowser;

namespace derovar {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(QString index_file, QWidget* parent = nullptr);
    // Opens the document at its contents; throws Error when the file is missing.
    void show_contents();

private:
    QString index_file_;
    QTextBrowser* browser_;
};

}  // namespace derovar
