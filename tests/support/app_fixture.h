#pragma once
// Creates the program's five windows over a fresh temporary data folder and the
// scripted dialogs, as the program does at start. Each test gets its own folder,
// with the remembered settings in a file there, so nothing touches the build's
// own data files or the user's settings.

#include "app/about_window.h"
#include "app/app_model.h"
#include "app/app_windows.h"
#include "app/command.h"
#include "app/main_window.h"
#include "app/monitor_window.h"
#include "app/object_table.h"
#include "app/profile_window.h"
#include "support/cases.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// A menu caption as shown: without the & that marks its key letter (&& shows one &).
inline QString shown(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

class AppFixture : public testing::Test {
protected:
    // Copies a file of the repository's data folder into the test's data folder.
    void install_data_file(const QString& name) {
        const QString src = QStringLiteral(DEROVAR_DATA_SOURCE_DIR "/") + name;
        const QString dst = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(dst).path());
        QFile::remove(dst);
        ASSERT_TRUE(QFile::copy(src, dst)) << src.toStdString();
    }

    // Creates the windows and shows the main window (FormShow runs).
    void start() {
        model.data_dir = dir.path();
        model.settings_file = dir.path() + QStringLiteral("/settings.ini");
        windows = std::make_unique<derovar::AppWindows>(model, dialogs);
        windows->show_main();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->main.get()));
    }

    void TearDown() override { windows.reset(); }

    derovar::TForm1& form() { return *windows->main; }

    template <typename T>
    T* find(const char* name) {
        T* w = windows->main->findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr) ADD_FAILURE() << "no control " << name;
        return w;
    }

    QTemporaryDir dir;
    derovar::AppModel model;
    ScriptedDialogs dialogs;
    std::unique_ptr<derovar::AppWindows> windows;
};
