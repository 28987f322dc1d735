#pragma once
// The files a window's "file" menu offers again: the scenes, models and pairs used
// lately, newest first, kept between runs in the program's settings.

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

namespace derovar {

class RecentFiles {
public:
    static constexpr int kKept = 8;

    // `settings_file` as open_settings() takes it; `kind` names the list ("scenes").
    RecentFiles(QString settings_file, QString kind)
        : settings_file_(std::move(settings_file)), kind_(std::move(kind)) {}

    [[nodiscard]] QStringList entries() const;
    // Puts `entry` first, once, and forgets the oldest beyond kKept.
    void add(const QString& entry) const;

    // Fills `menu` with the entries each time it opens: item i (named after the
    // menu and i) is numbered for the keyboard and shows `caption(entry)`; choosing
    // it runs `open(entry)`. Without entries the menu holds one disabled item.
    void attach(QMenu* menu, std::function<QString(const QString&)> caption,
                std::function<void(const QString&)> open) const;

private:
    QString settings_file_;
    QString kind_;
};

// A pair of two files kept as one entry, and back.
[[nodiscard]] QString pair_entry(const QString& left, const QString& right);
[[nodiscard]] QStringList pair_entry_files(const QString& entry);

}  // namespace derovar
