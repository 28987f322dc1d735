#pragma once
// The program's state, owned here rather than by windows: each window holds a
// reference to what it owns or reads.

#include "core/scene.h"
#include "core/view_state.h"

#include <QString>

namespace derovar {

struct AppModel {
    // Folder of the data files (users.set, sett.set, default.obj_i, cursor pictures,
    // help). The folder of the executable in the program; a temporary one in tests.
    QString data_dir;

    a_pole_s objects;  // the scene list, rebuilt from the object table by "make"
    ViewState view;    // shared by the main window's commands

    [[nodiscard]] QString data_file(const QString& name) const { return data_dir + QLatin1Char('/') + name; }
};

}  // namespace derovar
