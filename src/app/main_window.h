#pragma once
// TForm1, the main window: the left command panel, the four picture tabs, the two
// track bars, the status bar and the menus. Its handlers are thin: they read the
// controls, call the core and show the result. They are split over several source
// files by concern (main_window*.cpp).

#include "app/app_model.h"
#include "app/picture_view.h"
#include "core/cursor/cursor3d.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;

namespace derovar {

class Dialogs;
class HelpWindow;
class PhotoDepth;
class Tmen;
class Tob;
class Tf_monitor;
class Tfm_set;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(AppModel& model, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows created after this one; called once by the start-up code.
    void set_side_windows(Tmen* about, Tob* ob, Tf_monitor* monitor, Tfm_set* settings);

    // Status bar panels: 0 picture state, 1 activity and read-outs, 2 time.
    void set_status(int panel, const QString& text);
    [[nodiscard]] QString status(int panel) const;

    // Index of the selected background: 0 "чёрный", 1 "белый".
    [[nodiscard]] int rg_index() const;

    // The track bars' ranges and home positions. At home the right picture is not
    // moved against the left one: the shift is the distance from home.
    static constexpr int kTbMax = 50;
    static constexpr int kTbHome = 25;
    static constexpr int kTbvMax = 40;
    static constexpr int kTbvHome = 20;
    // Puts both bars home; each bar that moves recomposes on its own.
    void set_sliders_home();

    // Every text that status panel `panel` shows, with the widest numbers it takes.
    [[nodiscard]] static QStringList status_texts(int panel);

    // Runs a command at the command boundary: errors go to the standard error box.
    bool command(const std::function<void()>& body);

signals:
    // The window is about to close for good, which ends the program.
    void closing();

public:
    [[nodiscard]] AppModel& model() { return model_; }

    [[nodiscard]] Dialogs& dialogs() { return dialogs_; }

    // Handlers, named after their control and event.
    void FormCreate();
    void FormShow();
    void FormClose();
    void exit1Click();
    void settings1Click();
    void objects1Click();
    void b_createClick();
    void about1Click();
    void help2Click();
    void rgClick();
    void CB1Click();
    void Button1Click();
    void tbChange();
    void b_vClick();
    void N3Click();
    // "загрузить стереопару из одного файла": an MPO file or a side-by-side picture.
    void sbs1Click();
    void save1Click();
    void N5Click();
    void savepicture1Click();
    void N2Click();
    // "сохранить карту глубины": the depth map of the last render, each pixel's value
    // its depth code, as PNG for a .png name and BMP for any other.
    void savedepth1Click();
    // A pair loaded without dialogs (a drop, the recent pairs): one MPO or
    // side-by-side file, or the left and the right picture.
    void open_pair(const QStringList& names);
    void i_ivMouseMove(int x, int y);
    void I_lMouseMove(int x, int y);
    // One wheel notch toward / away from the user; (x, y) is the pointer in i_iv's coordinates.
    void FormMouseWheelDown(int x, int y);
    void FormMouseWheelUp(int x, int y);
    // "выровнять стереопару": the pair in the stereo views aligned (core/photo), the
    // horizontal bar set to the suggested shift and the vertical one home, the
    // residual in the status bar (main_window_photo.cpp).
    void align1Click();
    // A choice in the menu "glasses" (glasses or method for pairs): remembered,
    // and a recomposed anaglyph is recomposed again for it (main_window_glasses.cpp).
    void glassesClick();

    // Controls, named as in the design.
    QWidget* Panel1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* b_objects = nullptr;
    QPushButton* b_create = nullptr;
    QPushButton* b_align = nullptr;
    QCheckBox* cb_an = nullptr;
    QCheckBox* CB1 = nullptr;
    QCheckBox* cb_per = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* rg = nullptr;
    QTabWidget* Pc = nullptr;
    PictureView* i_iv = nullptr;
    PictureView* I_l = nullptr;
    PictureView* I_r = nullptr;
    PictureView* i_pl = nullptr;
    QSlider* tb = nullptr;
    QSlider* tbv = nullptr;
    QPushButton* b_v = nullptr;
    QStatusBar* sb = nullptr;
    QProgressBar* pb = nullptr;

    QAction* N3 = nullptr;
    QAction* sbs1 = nullptr;
    QAction* save1 = nullptr;
    QAction* N5 = nullptr;
    QAction* savepicture1 = nullptr;
    QAction* N2 = nullptr;
    QAction* savedepth1 = nullptr;
    QMenu* recentpairs1 = nullptr;
    QAction* exit1 = nullptr;
    QAction* settings1 = nullptr;
    QAction* objects1 = nullptr;
    QAction* make1 = nullptr;
    QAction* align1 = nullptr;
    QAction* about1 = nullptr;
    QAction* help2 = nullptr;
    // The menu "glasses": one of the three types, worn as named or swapped.
    QAction* redcyan1 = nullptr;
    QAction* greenmagenta1 = nullptr;
    QAction* amberblue1 = nullptr;
    QAction* swapped1 = nullptr;
    // Its submenu "pair method": how the recomposition puts a pair into one anaglyph.
    QAction* colour1 = nullptr;
    QAction* grey1 = nullptr;
    QAction* halfcolour1 = nullptr;
    QAction* dubois1 = nullptr;

    // The side windows (set by set_side_windows).
    Tmen* men = nullptr;
    Tob* ob = nullptr;
    Tf_monitor* f_monitor = nullptr;
    Tfm_set* fm_set = nullptr;

protected:
    // Wheel turns anywhere over this window reach FormMouseWheelDown/Up.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_menus();
    void build_glasses_menu();
    // The menu's choice, as the model holds it.
    void show_glasses_choice();
    void build_controls();
    void connect_handlers();
    // Grows the controls, from their design sizes, to what their texts need.
    void fit_to_texts();
    void fit_status_bar();
    // Whether the program may end: rows typed into the table and not saved are lost
    // without a word otherwise, so it asks to save them first (Yes saves through the
    // table's own save command, No ends, Cancel stays).
    bool may_close();
    // The title: the scene's file name, and the mark of rows not saved.
    void show_scene_state();
    // Gathers wheel deltas into whole notches of 120, one handler call per notch.
    void wheel_turned(int delta, QPoint global_pos);
    // The viewer over the anaglyph view, for the 3D cursor; none without a profile.
    [[nodiscard]] std::optional<ViewerInputs> cursor_viewer() const;

    // Picture files (main_window_files.cpp). The open dialog `od` and the save
    // dialog `sd` each offer the name last chosen in them.
    // `pair`: the dialogs of a pair load and of the left picture of a pair save,
    // which also offer MPO files.
    std::optional<QString> ask_open(const QString& title, bool pair = false);
    std::optional<QString> ask_save(const QString& title, bool pair = false);
    void show_unrestorable_flat();
    // The end of every pair load: real size or fitted, the flat notice, the
    // recomposition and the status.
    void show_loaded_pair(const Raster& left, const Raster& right);
    // Pairs loaded lately (main_window_drops.cpp).
    void build_recent_pairs();
    void remember_pair(const QStringList& names);
    QString od_name_;
    QString sd_name_;

    // The depth of a loaded stereo photograph (main_window_photo.cpp), computed off
    // the window thread after every pair load and alignment and called off by a new
    // one, a render or an anaglyph load, which replace the pair.
    void build_photo_depth();
    void start_photo_depth();
    void stop_photo_depth();
    // depth_map at the view's size for the right picture moved by (dx, dy): the
    // photograph's depth codes once known, white (nothing known) otherwise.
    void reset_depth_map(int dx, int dy);
    void show_photo_depth();
    PhotoDepth* photo_depth_ = nullptr;

    AppModel& model_;
    Dialogs& dialogs_;
    QLabel* panels_[3] = {};
    QButtonGroup* rg_buttons_ = nullptr;
    HelpWindow* help_ = nullptr;
    bool shown_once_ = false;
    int wheel_rest_ = 0;  // wheel delta not yet making a whole notch
    // The anaglyph shown was recomposed from the stereo views (not rendered), so a
    // new choice of glasses can recompose it again.
    bool anaglyph_recomposed_ = false;
};

}  // namespace derovar
