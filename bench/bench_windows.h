#pragma once
// The real windows for the programs in bench/ that drive them, over a fresh data
// folder, with dialogs that answer a pair load's file dialogs from a list, every
// question with yes, and print errors.

#include "app/app_model.h"
#include "app/app_windows.h"
#include "app/dialogs.h"
#include "app/main_window.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <memory>

class AnsweringDialogs : public derovar::Dialogs {
public:
    std::deque<QString> files;  // the names the open dialogs choose, in order
    std::optional<QString> open_file(QWidget*, const FileRequest&) override {
        if (files.empty()) return std::nullopt;
        QString f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<QString> save_file(QWidget*, const FileRequest&) override { return std::nullopt; }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
    Answer ask_yes_no_cancel(QWidget*, const QString&, const QString&) override { return Answer::No; }
    void message(QWidget*, const QString&, const QString&, Icon) override {}
    void error(QWidget*, const QString& text, const QString& detail) override {
        std::fprintf(stderr, "error: %s %s\n", qPrintable(text), qPrintable(detail));
    }
};

// The five windows as the program makes them at start, the main one shown; the
// data folder gets the named files of the folder `data` first (none by default).
struct BenchWindows {
    explicit BenchWindows(const QString& data = {}, std::initializer_list<const char*> files = {}) {
        for (const char* name : files)
            QFile::copy(data + QLatin1Char('/') + QLatin1String(name), dir.filePath(QLatin1String(name)));
        model.data_dir = dir.path();
        model.settings_file = dir.path() + QStringLiteral("/settings.ini");
        windows = std::make_unique<derovar::AppWindows>(model, dialogs);
        windows->show_main();
    }
    [[nodiscard]] derovar::TForm1& form() { return *windows->main; }

    QTemporaryDir dir;
    derovar::AppModel model;
    AnsweringDialogs dialogs;
    std::unique_ptr<derovar::AppWindows> windows;
};
