#pragma once
// Every modal question the program asks goes through this interface, so that a
// command asks first and then calls work that shows nothing; tests script the answers.

#include <QString>

#include <optional>

class QWidget;

namespace derovar {

class Dialogs {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel };

    struct FileRequest {
        QString title;
        QString folder;        // where the dialog starts
        QString filter;        // Windows-style "name|pattern|name|pattern"
        QString initial_name;  // the name remembered from the last use of this dialog
    };

    virtual ~Dialogs() = default;
    // The chosen name, or nothing when the user cancelled.
    virtual std::optional<QString> open_file(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> save_file(QWidget* parent, const FileRequest& request) = 0;
    // True for "Yes".
    virtual bool ask_yes_no(QWidget* parent, const QString& text, const QString& caption) = 0;
    // Yes, No or Cancel; closing the box without a choice is Cancel.
    virtual Answer ask_yes_no_cancel(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) = 0;
    // The standard error box for an error that ended a command: the error's text as
    // the box's text, exactly, and below it `detail` where there is one (the file the
    // command worked on, and what went wrong with it where the text does not say).
    virtual void error(QWidget* parent, const QString& text, const QString& detail) = 0;
    void error(QWidget* parent, const QString& text) { error(parent, text, QString()); }
};

// Turns "bitmap|*.bmp|all|*.*" into Qt's "bitmap (*.bmp);;all (*.*)".
QString qt_filter(const QString& windows_filter);

class QtDialogs final : public Dialogs {
public:
    std::optional<QString> open_file(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> save_file(QWidget* parent, const FileRequest& request) override;
    bool ask_yes_no(QWidget* parent, const QString& text, const QString& caption) override;
    Answer ask_yes_no_cancel(QWidget* parent, const QString& text, const QString& caption) override;
    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    using Dialogs::error;
    void error(QWidget* parent, const QString& text, const QString& detail) override;
};

}  // namespace derovar
