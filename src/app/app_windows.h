#pragma once
// Start-up: creates the five windows in their order and wires them together.

#include <QString>

#include <array>
#include <memory>

class QWidget;

namespace derovar {

struct AppModel;
class Dialogs;
class TForm1;
class Tmen;
class Tob;
class Tf_monitor;
class Tfm_set;

class AppWindows {
public:
    // Creates TForm1, Tmen (hidden), Tob, Tf_monitor and Tfm_set in this order;
    // the three side windows are shown at once, the main window by show_main().
    AppWindows(AppModel& model, Dialogs& dialogs);
    ~AppWindows();
    // Puts the four windows where they were left in the last run, or on a first run
    // side by side around the main window, then shows the main window.
    void show_main();

    std::unique_ptr<TForm1> main;
    std::unique_ptr<Tmen> about;
    std::unique_ptr<Tob> ob;
    std::unique_ptr<Tf_monitor> monitor;
    std::unique_ptr<Tfm_set> settings;

private:
    [[nodiscard]] std::array<QWidget*, 4> all() const;
    QString settings_file_;
};

}  // namespace derovar
