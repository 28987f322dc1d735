#include "app/main_window.h"

#include "app/about_window.h"
#include "app/command.h"
#include "app/control_size.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/help_window.h"
#include "app/monitor_window.h"
#include "app/object_table.h"
#include "app/profile_window.h"
#include "core/base/date_time.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

namespace derovar {

namespace {
// The design's client area below the menu and above the status bar: the window's
// smallest start size. Its controls keep their design sizes as their smallest and grow
// where their texts need more.
constexpr int kDesignWidth = 522;
constexpr int kDesignHeight = 336;
// The picture views' design size: the client area of the tab pages at the start size.
constexpr QSize kDesignViewSize(345, 283);

// Qt lays out only the page a tab widget shows; the others keep the size they had when
// last shown (640 x 480 before that). Pictures are sized to "the client area of tab k"
// also for tabs not shown, so every page and its view follow the page area.
class PagesFollowArea : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* stack = static_cast<QStackedWidget*>(watched);
            for (int i = 0; i < stack->count(); ++i) {
                QWidget* page = stack->widget(i);
                page->setGeometry(stack->contentsRect());
                if (page->layout() != nullptr) page->layout()->setGeometry(page->rect());
            }
        }
        return false;
    }
};
}  // namespace

TForm1::TForm1(AppModel& model, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Derovar 2.01[*]"));
    setAcceptDrops(true);
    build_menus();
    build_controls();
    build_photo_depth();
    connect_handlers();
    qApp->installEventFilter(this);
    fit_to_texts();
    // The design's size, or what the controls' texts and the tabs need beyond it.
    resize(sizeHint().expandedTo(
        QSize(kDesignWidth, kDesignHeight + menuBar()->sizeHint().height() + sb->sizeHint().height())));
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::build_menus() {
    QMenu* file = add_menu(menuBar(), "file1", QStringLiteral("&file"));
    N3 = add_item(file, "N3", QStringLiteral("&загрузить стереопару"));
    sbs1 = add_item(file, "sbs1", QStringLiteral("загрузить стереопару из &одного файла"));
    save1 = add_item(file, "save1", QStringLiteral("&сохранить стереопару"));
    N5 = add_item(file, "N5", QStringLiteral("загрузить &анаглиф"));
    savepicture1 = add_item(file, "savepicture1", QStringLiteral("сохранить анагл&иф"));
    N2 = add_item(file, "N2", QStringLiteral("сохранить &плоское изображение"));
    savedepth1 = add_item(file, "savedepth1", QStringLiteral("сохранить карту &глубины"));
    recentpairs1 = add_menu(file, "recentpairs1", QStringLiteral("не&давние стереопары"));
    exit1 = add_item(file, "exit1", QStringLiteral("e&xit"));

    QMenu* view = add_menu(menuBar(), "view1", QStringLiteral("&view"));
    settings1 = add_item(view, "settings1", QStringLiteral("&settings"));
    objects1 = add_item(view, "objects1", QStringLiteral("&objects"));

    QMenu* events = add_menu(menuBar(), "events1", QStringLiteral("&events"));
    make1 = add_item(events, "make1", QStringLiteral("&make"));
    align1 = add_item(events, "align1", QStringLiteral("&выровнять стереопару"));

    build_glasses_menu();

    QMenu* help = add_menu(menuBar(), "help1", QStringLiteral("&help"));
    about1 = add_item(help, "about1", QStringLiteral("&about"));
    help2 = add_item(help, "help2", QStringLiteral("&help"));

    // The program's keys, from every one of its windows.
    exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    make1->setShortcut(QKeySequence(Qt::Key_F5));
    help2->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction* a : {exit1, make1, help2}) a->setShortcutContext(Qt::ApplicationShortcut);
    build_recent_pairs();
}

void TForm1::build_controls() {
    auto* central = named<QWidget>("central", this);
    setCentralWidget(central);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    Panel1 = named<QWidget>("Panel1", central);
    Button2 = make_button(Panel1, "Button2", QStringLiteral("установки"));
    b_objects = make_button(Panel1, "b_objects", QStringLiteral("объекты"));
    b_create = make_button(Panel1, "b_create", QStringLiteral("create picture"));
    b_align = make_button(Panel1, "b_align", QStringLiteral("выровнять стереопару"));
    cb_an = make_check(Panel1, "cb_an", QStringLiteral("с накладками"), true);
    // Filled triangles are a plain-mode figure; say so where the user looks.
    cb_an->setToolTip(QStringLiteral("закрашенные треугольники рисуются только при снятом флажке"));
    CB1 = make_check(Panel1, "CB1", QStringLiteral("объёмный курсор"), false);
    cb_per = make_check(Panel1, "cb_per", QStringLiteral("перспектива*"), false);
    Button1 = make_button(Panel1, "Button1", QStringLiteral("отцентровать"));

    rg = named<QGroupBox>("rg", QStringLiteral("цвет фона"), Panel1);
    rg_buttons_ = new QButtonGroup(rg);
    auto* rg_layout = new QVBoxLayout(rg);
    rg_layout->setContentsMargins(6, 2, 6, 2);
    rg_layout->setSpacing(0);
    const QString items[2] = {QStringLiteral("чёрный"), QStringLiteral("белый")};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(items[i], rg);
        r->setObjectName(QStringLiteral("rg_item%1").arg(i));
        rg_buttons_->addButton(r, i);
        rg_layout->addWidget(r);
    }
    rg_buttons_->button(1)->setChecked(true);

    // The command panel: the three commands at the top, the options kept at the
    // bottom edge, with the design's gaps between them.
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(8, 8, 8, 6);
    panel->setSpacing(0);
    panel->addWidget(Button2);
    panel->addSpacing(7);
    panel->addWidget(b_objects);
    panel->addSpacing(7);
    panel->addWidget(b_create);
    panel->addSpacing(7);
    panel->addWidget(b_align);
    panel->addStretch(1);
    panel->addWidget(cb_an);
    panel->addSpacing(1);
    panel->addWidget(CB1);
    panel->addSpacing(10);
    panel->addWidget(cb_per);
    panel->addSpacing(7);
    panel->addWidget(Button1);
    panel->addSpacing(3);
    panel->addWidget(rg);
    columns->addWidget(Panel1);

    Pc = named<QTabWidget>("Pc", central);
    // Every tab stays in sight: the window is at least as wide as the four tabs.
    Pc->setUsesScrollButtons(false);
    Pc->setElideMode(Qt::ElideNone);
    const struct {
        PictureView** view;
        const char* name;
        const char* page;
        QString caption;
    } pages[4] = {
        {&i_iv, "i_iv", "TabSheet1", QStringLiteral("анаглиф")},
        {&I_l, "I_l", "TabSheet2", QStringLiteral("левая стереопара")},
        {&I_r, "I_r", "TabSheet3", QStringLiteral("правая стереопара")},
        {&i_pl, "i_pl", "TabSheet4", QStringLiteral("плоское")},
    };
    for (const auto& p : pages) {
        auto* page = named<QWidget>(p.page);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        *p.view = new PictureView(QString::fromLatin1(p.name), page, kDesignViewSize);
        layout->addWidget(*p.view);
        Pc->addTab(page, p.caption);
    }
    Pc->setCurrentIndex(0);
    if (auto* stack = Pc->findChild<QStackedWidget*>()) stack->installEventFilter(new PagesFollowArea(Pc));

    tb = named<QSlider>("tb", Qt::Horizontal, central);
    tb->setRange(0, kTbMax);
    tb->setValue(kTbHome);
    tb->setPageStep(4);
    tb->setTickInterval(1);
    tb->setTickPosition(QSlider::TicksBelow);
    tb->setToolTip(QStringLiteral("<<приближение \\/ удаление>>"));

    tbv = named<QSlider>("tbv", Qt::Vertical, central);
    tbv->setRange(0, kTbvMax);
    tbv->setValue(kTbvHome);
    tbv->setTickInterval(1);
    tbv->setTickPosition(QSlider::TicksBothSides);
    tbv->setInvertedAppearance(true);  // the minimum at the top, as the design has it
    tbv->setInvertedControls(true);
    tbv->setToolTip(QStringLiteral("<<вверх \\/ вниз>>"));
    tbv->setMinimumWidth(33);

    b_v = make_button(central, "b_v", QStringLiteral("N0"));

    // The tabs with the vertical bar at their right, starting level with the pages,
    // and the horizontal bar below them with the reset button in the corner.
    auto* views = new QGridLayout;
    views->setContentsMargins(7, 0, 0, 0);
    views->setSpacing(0);
    views->addWidget(Pc, 0, 0);
    auto* tbv_column = new QVBoxLayout;
    tbv_column->setContentsMargins(0, 13, 0, 0);
    tbv_column->addWidget(tbv);
    views->addLayout(tbv_column, 0, 1);
    views->addWidget(tb, 1, 0);
    views->addWidget(b_v, 1, 1, Qt::AlignCenter);
    views->setRowStretch(0, 1);
    views->setColumnStretch(0, 1);
    columns->addLayout(views, 1);

    sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(true);
    const QString texts[3] = {QStringLiteral("рисунка нет"), QStringLiteral("готов"),
                              QStringLiteral("затрченное время: 0")};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(texts[i], sb);
        panels_[i]->setObjectName(QStringLiteral("sb_panel%1").arg(i));
        panels_[i]->setMargin(panels_[i]->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        sb->addWidget(panels_[i]);
    }
    pb = named<QProgressBar>("pb", sb);
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    sb->addWidget(pb, 1);
}

QStringList TForm1::status_texts(int panel) {
    switch (panel) {
    case 0: return {QStringLiteral("рисунка нет"), QStringLiteral("рисунок построен"), QStringLiteral("готово")};
    case 1: {
        // The read-outs with 6-digit coordinates and the deepest cursor, and the widest shift.
        QStringList texts = {QStringLiteral("готов"),
                             QStringLiteral("строю рисунок"),
                             QStringLiteral("рисунок загружен"),
                             QStringLiteral("выравниваю"),
                             QStringLiteral("остаток 99.99 пикс."),
                             QStringLiteral("не выровнено"),
                             QStringLiteral("глубины нет"),
                             QStringLiteral("смещение %1:%2").arg(-kTbHome).arg(-kTbvHome)};
        for (const int xy : {999999, -99999})
            texts << CursorReadout{xy, xy, std::numeric_limits<std::int16_t>::min(), true}.text();
        return texts;
    }
    case 2: {
        const QString label = QStringLiteral("время построения: ");
        QStringList texts = {QStringLiteral("затрченное время: 0")};
        // Both halves of a 12-hour day, where the locale shows them.
        for (const std::int64_t hours : {10, 22}) texts << label + elapsed_time_text(hours * 3600 * 1000, QLocale());
        return texts;
    }
    default: return {};
    }
}

void TForm1::fit_to_texts() {
    for (QPushButton* b : {Button2, b_objects, b_create, b_align, Button1}) b->setMinimumSize(at_least({113, 25}, b));
    for (QCheckBox* c : {cb_an, CB1, cb_per}) c->setMinimumSize(at_least({0, 17}, c));
    rg->setMinimumSize(at_least({113, 65}, rg));
    b_v->setFixedSize(at_least({23, 17}, b_v));
    // Each status panel as wide as the longest text of its role.
    const int design_widths[3] = {100, 110, 50};
    for (int i = 0; i < 3; ++i)
        panels_[i]->setFixedWidth(std::max(design_widths[i], label_width_for(panels_[i], status_texts(i))));
    fit_status_bar();
}

void TForm1::fit_status_bar() {
    // The window's smallest width takes the status bar's only from its explicit minimum.
    // Activating its layout first brings the nested row of panels up to their widths;
    // the size grip joins that row only when the bar is shown.
    sb->setMinimumWidth(0);
    if (sb->layout() != nullptr) sb->layout()->activate();
    sb->setMinimumWidth(sb->minimumSizeHint().width());
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_to_texts();
}

void TForm1::connect_handlers() {
    on_command(N3, &QAction::triggered, this, dialogs_, &TForm1::N3Click);
    on_command(sbs1, &QAction::triggered, this, dialogs_, &TForm1::sbs1Click);
    on_command(save1, &QAction::triggered, this, dialogs_, &TForm1::save1Click);
    on_command(N5, &QAction::triggered, this, dialogs_, &TForm1::N5Click);
    on_command(savepicture1, &QAction::triggered, this, dialogs_, &TForm1::savepicture1Click);
    on_command(N2, &QAction::triggered, this, dialogs_, &TForm1::N2Click);
    on_command(savedepth1, &QAction::triggered, this, dialogs_, &TForm1::savedepth1Click);
    on_command(exit1, &QAction::triggered, this, dialogs_, &TForm1::exit1Click);
    on_command(settings1, &QAction::triggered, this, dialogs_, &TForm1::settings1Click);
    on_command(Button2, &QPushButton::clicked, this, dialogs_, &TForm1::settings1Click);
    on_command(objects1, &QAction::triggered, this, dialogs_, &TForm1::objects1Click);
    on_command(b_objects, &QPushButton::clicked, this, dialogs_, &TForm1::objects1Click);
    on_command(make1, &QAction::triggered, this, dialogs_, &TForm1::b_createClick);
    on_command(b_create, &QPushButton::clicked, this, dialogs_, &TForm1::b_createClick);
    on_command(align1, &QAction::triggered, this, dialogs_, &TForm1::align1Click);
    on_command(b_align, &QPushButton::clicked, this, dialogs_, &TForm1::align1Click);
    on_command(about1, &QAction::triggered, this, dialogs_, &TForm1::about1Click);
    on_command(help2, &QAction::triggered, this, dialogs_, &TForm1::help2Click);
    // A change of the selected item, not a click on the item already selected.
    connect(rg_buttons_, &QButtonGroup::idToggled, this, [this](int /*id*/, bool checked) {
        if (checked) command([this] { rgClick(); });
    });
    on_command(CB1, &QCheckBox::clicked, this, dialogs_, &TForm1::CB1Click);
    on_command(Button1, &QPushButton::clicked, this, dialogs_, &TForm1::Button1Click);
    on_command(tb, &QSlider::valueChanged, this, dialogs_, &TForm1::tbChange);
    on_command(tbv, &QSlider::valueChanged, this, dialogs_, &TForm1::tbChange);
    on_command(b_v, &QPushButton::clicked, this, dialogs_, &TForm1::b_vClick);
    // The read-outs take the pointer's place, which the command boundary does not pass.
    for (PictureView* v : {i_iv, i_pl})
        connect(v, &PictureView::mouseMoved, this,
                [this](int x, int y) { command([=, this] { i_ivMouseMove(x, y); }); });
    for (PictureView* v : {I_l, I_r})
        connect(v, &PictureView::mouseMoved, this,
                [this](int x, int y) { command([=, this] { I_lMouseMove(x, y); }); });
}

void TForm1::set_side_windows(Tmen* about, Tob* table, Tf_monitor* monitor, Tfm_set* settings) {
    men = about;
    ob = table;
    f_monitor = monitor;
    fm_set = settings;
    if (ob != nullptr) {
        connect(ob, &Tob::scene_state_changed, this, &TForm1::show_scene_state);
        show_scene_state();
    }
}

void TForm1::show_scene_state() {
    QString name = QFileInfo(ob->scene_file()).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));  // shown as it is, not as the mark
    setWindowTitle(name.isEmpty() ? QStringLiteral("Derovar 2.01[*]")
                                  : QStringLiteral("Derovar 2.01 — %1[*]").arg(name));
    setWindowModified(ob->rows_changed());
}

void TForm1::set_status(int panel, const QString& text) {
    if (panel < 0 || panel > 2) return;
    panels_[panel]->setText(text);
}

QString TForm1::status(int panel) const { return panel >= 0 && panel <= 2 ? panels_[panel]->text() : QString(); }

int TForm1::rg_index() const { return rg_buttons_->checkedId(); }

bool TForm1::command(const std::function<void()>& body) { return run_command(this, dialogs_, body); }

void TForm1::FormCreate() {
    ViewState& v = model_.view;
    v.busy = false;
    v.cursor_x = 0;
    v.cursor_y = 0;
    v.cursor_z = 0;
    v.depth_map.clear();
    v.cursor_black.clear();
    v.cursor_white.clear();
    v.under_cursor.clear();
    command([this] { CB1Click(); });
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fit_status_bar();
    // A wider status bar widens the window; the layout carries that to the views now,
    // not at the next pass of the event loop, so that the first show sees their sizes.
    if (layout() != nullptr) layout()->activate();
    if (!shown_once_) {
        shown_once_ = true;
        command([this] { FormShow(); });
    }
}

void TForm1::FormShow() {
    if (fm_set != nullptr) fm_set->load_profiles();
    model_.view.depth_map.reset(i_iv->width(), i_iv->height(), kWhite);
    // The design values; equal to what the bars hold, so no recomposition runs here.
    tb->setRange(0, kTbMax);
    tbv->setRange(0, kTbvMax);
    set_sliders_home();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!may_close()) {
        event->ignore();
        return;
    }
    emit closing();
    FormClose();
    event->accept();
    // Closing the main window ends the program: the side windows, which refuse to
    // close on their own, go with it.
    for (QWidget* w : std::initializer_list<QWidget*>{men, ob, f_monitor, fm_set, help_})
        if (w != nullptr) w->hide();
    QCoreApplication::quit();
}

bool TForm1::may_close() { return ob == nullptr || ob->may_replace_rows(this, QStringLiteral("выход")); }

void TForm1::FormClose() {
    ViewState& v = model_.view;
    v.under_cursor.clear();
    v.cursor_black.clear();
    v.cursor_white.clear();
    v.depth_map.clear();
}

void TForm1::exit1Click() { close(); }

void TForm1::settings1Click() {
    if (fm_set == nullptr) return;
    fm_set->load_profiles();
    fm_set->show();
    fm_set->raise();
}

void TForm1::objects1Click() {
    if (ob == nullptr) return;
    ob->show();
    ob->raise();
    ob->activateWindow();
}

void TForm1::about1Click() {
    if (men == nullptr) return;
    men->show();
    men->raise();
}

void TForm1::help2Click() {
    if (help_ == nullptr) help_ = new HelpWindow(model_.data_file(QStringLiteral("help/index.html")), this);
    help_->show_contents();
}

}  // namespace derovar
