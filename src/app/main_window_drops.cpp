// Stereo pairs the main window loads without its dialogs: the pairs loaded lately,
// offered again in the "file" menu, and picture files dropped on the window (two
// pictures, the left one first by name; or one MPO or side-by-side file).
#include "app/command.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/recent_files.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace derovar {

namespace {
const QString kPairs = QStringLiteral("pairs");

// The local files a drag brings, in name order: a pair's left picture before its right.
QStringList dropped_pair(const QMimeData* data) {
    QStringList names;
    if (data == nullptr || !data->hasUrls()) return names;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        names << url.toLocalFile();
    }
    if (names.size() > 2) return {};
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return names;
}
}  // namespace

void TForm1::build_recent_pairs() {
    RecentFiles(model_.settings_file, kPairs)
        .attach(
            recentpairs1,
            [](const QString& entry) {
                QStringList shown;
                for (const QString& name : pair_entry_files(entry)) shown << QDir::toNativeSeparators(name);
                return shown.join(QStringLiteral(" + "));
            },
            [this](const QString& entry) { command([&] { open_pair(pair_entry_files(entry)); }); });
}

void TForm1::remember_pair(const QStringList& names) {
    const QString entry = names.size() == 2 ? pair_entry(names[0], names[1]) : names.value(0);
    RecentFiles(model_.settings_file, kPairs).add(entry);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!dropped_pair(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList names = dropped_pair(event->mimeData());
    if (names.isEmpty()) return;
    event->acceptProposedAction();
    command([&] { open_pair(names); });
}

}  // namespace derovar
