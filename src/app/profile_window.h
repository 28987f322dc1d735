#pragma once
// Tfm_set, the viewer profiles window: browse, create, edit, blank and save the
// profiles of `users` (kept in the model) and read the calibration.

#include "app/app_model.h"

#include <QSize>
#include <QWidget>

#include <utility>
#include <vector>

class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace derovar {

class Dialogs;
class Tf_monitor;

class Tfm_set : public QWidget {
    Q_OBJECT
public:
    Tfm_set(AppModel& model, Dialogs& dialogs, Tf_monitor* monitor);
    // The window that takes the focus after "save and exit" and when a close of this
    // one is refused.
    void set_main_window(QWidget* window) { main_window_ = window; }

    // Reads users.set (when it exists) and sett.set, shows the current profile and
    // takes the focus. Errors are thrown to the caller's command.
    void load_profiles();
    // Puts the current profile into the fields, or clears them and disables the
    // browsing buttons when there is no profile.
    void show_profile();
    // Takes the fields into the current profile when a name is given.
    void store_profile();

    // Handlers, named after their control and event.
    void Button1Click();  // next
    void Button2Click();  // previous
    void Button3Click();  // new
    void Button5Click();  // clear
    void Button4Click();  // blank
    void b_caliprateClick();
    void B_sClick();
    void FormClose();

    QLineEdit* e1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    QFrame* Panel1 = nullptr;
    QSpinBox* se_eye = nullptr;
    QSpinBox* se_monitor = nullptr;
    QSpinBox* dvertival = nullptr;
    QLineEdit* Ed_joke = nullptr;
    QPushButton* b_caliprate = nullptr;
    QPushButton* B_s = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void lay_out();
    // Grows the buttons, from their design sizes, to what their captions need.
    void fit_to_texts();
    void set_browsing_enabled(bool enabled);
    // Selects the factor field's text and gives it the focus: the value refused.
    void mark_factor();
    void focus_main_window();

    AppModel& model_;
    Dialogs& dialogs_;
    Tf_monitor* monitor_;
    // users.set exists but could not be read whole at the last load: a save would
    // replace what was not read, so it asks first.
    bool users_file_unread_ = false;
    QWidget* main_window_ = nullptr;
    std::vector<std::pair<QPushButton*, QSize>> design_sizes_;
};

}  // namespace derovar
