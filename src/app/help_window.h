#pragma once
// The program's help: an HTML document beside the executable, shown in a browser
// window that opens at its contents. Back, forward and contents buttons (and the
// usual Alt+Left, Alt+Right and Alt+Up keys) move through it as in a web browser.

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace derovar {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(QString index_file, QWidget* parent = nullptr);
    // Opens the document at its contents; throws Error when the file is missing.
    void show_contents();

private:
    [[nodiscard]] QUrl contents_url() const;

    QString index_file_;
    QTextBrowser* browser_;
    QPushButton* back_;
    QPushButton* forward_;
    QPushButton* contents_;
};

}  // namespace derovar
