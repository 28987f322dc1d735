#include "app/file_stamps.h"

#include "app/dialogs.h"
#include "core/base/file_path.h"

namespace derovar {

void FileStamps::read(const QString& path) { read_[path] = file_identity(native_path(path)); }

bool FileStamps::may_replace(QWidget* parent, Dialogs& dialogs, const QString& path) const {
    const auto it = read_.find(path);
    if (it == read_.end()) return true;
    const FileIdentity now = file_identity(native_path(path));
    // A file gone since holds nothing a save would lose.
    if (now == it->second || !now.exists) return true;
    return dialogs.ask_yes_no(
        parent, path + QStringLiteral(" изменён на диске после того, как программа его прочитала. Заменить его?"),
        QStringLiteral("внимание"));
}

}  // namespace derovar
