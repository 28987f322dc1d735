#pragma once
// Tf_monitor, the monitor calibration: screen pixels per centimetre. The user changes
// `se_ppi` until the line `S`, drawn that many pixels long, measures 1 cm.

#include "app/app_model.h"

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace derovar {

class Dialogs;

class Tf_monitor : public QWidget {
    Q_OBJECT
public:
    Tf_monitor(AppModel& model, Dialogs& dialogs);
    // The window that takes the focus after "save and exit" and when a close of this
    // one is refused (the profile window).
    void set_focus_window(QWidget* window) { focus_window_ = window; }

    // Where the screen's logical resolution (pixels per inch, vertical) comes from;
    // by default the screen this window is on. Tests fix it.
    void set_ppi_source(std::function<double()> source) { ppi_source_ = std::move(source); }
    [[nodiscard]] double ppi() const;

    // Brings the window to the front and gives it the focus; the activation fills
    // `se_ppi` at once, also when the window was active already.
    void take_focus();

    // Handlers, named after their control and event.
    void FormActivate();
    void se_ppiChange();
    void b_autoClick();
    void b_exitsClick();
    void FormClose();

    QSpinBox* se_ppi = nullptr;
    QFrame* S = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* b_auto = nullptr;
    QPushButton* b_exits = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Grows the label and buttons, from their design sizes, to what their texts need.
    void fit_to_texts();
    void place_line();

    AppModel& model_;
    Dialogs& dialogs_;
    QWidget* focus_window_ = nullptr;
    std::function<double()> ppi_source_;
};

// The value of an integer field: its text as an integer, 0 when the text is not one.
int spin_value(const QSpinBox* box);
// Whether the user left an integer field empty.
bool spin_empty(const QSpinBox* box);

}  // namespace derovar
