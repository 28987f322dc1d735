#include "app/recent_files.h"

#include "app/settings.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace derovar {

namespace {
QString key(const QString& kind) { return QStringLiteral("recent/") + kind; }
// Between the two names of a pair: a character no file name holds.
constexpr QChar kPairSeparator = QChar(0);
}  // namespace

QStringList RecentFiles::entries() const {
    QStringList list = open_settings(settings_file_)->value(key(kind_)).toStringList();
    list.removeAll(QString());
    if (list.size() > kKept) list.resize(kKept);
    return list;
}

void RecentFiles::add(const QString& entry) const {
    if (entry.isEmpty()) return;
    QStringList list = entries();
    list.removeAll(entry);
    list.prepend(entry);
    if (list.size() > kKept) list.resize(kKept);
    open_settings(settings_file_)->setValue(key(kind_), list);
}

void RecentFiles::attach(QMenu* menu, std::function<QString(const QString&)> caption,
                         std::function<void(const QString&)> open) const {
    const RecentFiles files = *this;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, files, caption, open] {
        menu->clear();
        const QStringList list = files.entries();
        if (list.isEmpty()) {
            QAction* none = menu->addAction(QStringLiteral("(пусто)"));
            none->setObjectName(menu->objectName() + QStringLiteral("_none"));
            none->setEnabled(false);
            return;
        }
        for (int i = 0; i < list.size(); ++i) {
            QString shown = caption(list[i]);
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            item->setObjectName(menu->objectName() + QStringLiteral("_%1").arg(i));
            const QString entry = list[i];
            QObject::connect(item, &QAction::triggered, menu, [open, entry] { open(entry); });
        }
    });
}

QString pair_entry(const QString& left, const QString& right) { return left + kPairSeparator + right; }

QStringList pair_entry_files(const QString& entry) { return entry.split(kPairSeparator); }

}  // namespace derovar
