#pragma once
// The files the windows read and later write back without a dialog in between
// (users.set, sett.set, the scene of the table): what each was when it was read,
// so that a save does not silently replace a file that another program, or another
// copy of this one, changed on disk meanwhile.

#include "core/base/safe_file.h"

#include <QString>

#include <map>

class QWidget;

namespace derovar {

class Dialogs;

class FileStamps {
public:
    // `path` as it is on disk now: after it was read or written.
    void read(const QString& path);
    // Whether a save may replace `path`: it was never read, or it is as it was read,
    // or the user, asked, says yes.
    [[nodiscard]] bool may_replace(QWidget* parent, Dialogs& dialogs, const QString& path) const;

private:
    std::map<QString, FileIdentity> read_;
};

}  // namespace derovar
