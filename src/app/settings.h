#pragma once
// The window's choices remembered between runs, in QSettings.

#include "core/stereo/compose.h"
#include "core/stereo/glasses.h"

#include <QSettings>

#include <memory>

namespace derovar {

struct AppModel;

// The one store of what is remembered between runs (window places, glasses and
// method): the file `settings_file` names, or the user's own settings of the
// program (~/.config/Derovar/Derovar.ini) when it is empty.
[[nodiscard]] std::unique_ptr<QSettings> open_settings(const QString& settings_file);
[[nodiscard]] std::unique_ptr<QSettings> open_settings(const AppModel& model);

// Keys, under the group "anaglyph": "glasses" holds the type as the command line
// spells it ("red-cyan", "green-magenta", "amber-blue"), "swapped" a bool and
// "method" the method for pairs ("colour", "grey", "half-colour", "dubois").
// What is missing or not understood reads as the default: red/cyan as named, colour.
[[nodiscard]] WornGlasses read_glasses(const QSettings& settings);
void write_glasses(QSettings& settings, const WornGlasses& glasses);
[[nodiscard]] Method read_method(const QSettings& settings);
void write_method(QSettings& settings, Method method);

}  // namespace derovar
