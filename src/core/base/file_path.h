#pragma once
// File names come from Qt (dialogs, the data folder) as QString and go to the
// file functions as the bytes the file system uses: Qt's own encoding of file
// names, so that a name Qt listed or a dialog returned opens the same file.

#include <QFile>
#include <QString>

#include <string>

namespace derovar {

[[nodiscard]] inline std::string native_path(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace derovar
