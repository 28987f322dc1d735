#pragma once
// The program's state, owned here rather than by windows: each window holds a
// reference to what it owns or reads.

#include "app/file_stamps.h"
#include "core/cursor/view_state.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "core/stereo/compose.h"
#include "core/stereo/geometry.h"
#include "core/stereo/glasses.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace derovar {

struct AppModel {
    // Folder of the data files (users.set, sett.set, default.obj_i, cursor pictures,
    // help). The folder of the executable in the program; a temporary one in tests.
    QString data_dir;
    // Where the windows' places and sizes and the window's choices are remembered
    // between runs: empty for the user's own settings of the program
    // (~/.config/Derovar/Derovar.ini); a file of their own in tests.
    QString settings_file;

    // The glasses the anaglyphs are made for: the render's ink colours, the 3D
    // cursor's, the recomposition of pairs and the anaglyph split read them.
    WornGlasses glasses;
    // How the recomposition puts a pair of pictures into one anaglyph.
    Method method = Method::Colour;

    a_pole_s objects;  // the scene list, rebuilt from the object table by "make"
    ViewState view;    // shared by the main window's commands

    // Viewer profiles, kept by the profile window; `user_index` is the current one and
    // lies inside the list whenever the list is not empty (0 when it is empty).
    std::vector<r_user> users;
    std::int32_t user_index = 0;
    // Screen pixels per centimetre; 0 until calibrated.
    std::uint32_t ppcm = 0;

    // What users.set, sett.set and the table's scene were when they were read.
    FileStamps file_stamps;

    [[nodiscard]] QString data_file(const QString& name) const { return data_dir + QLatin1Char('/') + name; }

    // The current viewer's profile; none while the list is empty.
    [[nodiscard]] const r_user* current_profile() const {
        if (users.empty()) return nullptr;
        return &users[static_cast<std::size_t>(valid_user_index(users.size(), user_index))];
    }
    // The viewing inputs of the current profile and the calibration for a view of
    // width x height pixels; none without a profile. The render, the 3D cursor and
    // the wheel all see the viewer through this.
    [[nodiscard]] std::optional<ViewerInputs> viewer(int width, int height, bool perspective) const {
        const r_user* profile = current_profile();
        if (profile == nullptr) return std::nullopt;
        return viewer_inputs(*profile, ppcm, width, height, perspective);
    }
};

}  // namespace derovar
