#include "app/main_window.h"

#include "app/about_window.h"
#include "app/command.h"
#include "app/dialogs.h"
#include "app/help_window.h"
#include "app/monitor_window.h"
#include "app/ob_window.h"
#include "app/profile_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace derovar {

namespace {
// The design's client area below the menu and above the status bar; controls keep
// their design places and grow with the window as their anchors say.
constexpr int kDesignWidth = 522;
constexpr int kDesignHeight = 336;

// Lays out the controls of the central area whenever it changes size.
class CentralArea : public QWidget {
public:
    explicit CentralArea(TForm1* form) : form_(form) {}

protected:
    void resizeEvent(QResizeEvent* /*event*/) override {
        const int dw = width() - kDesignWidth;
        const int dh = height() - kDesignHeight;
        TForm1& f = *form_;
        f.Panel1->setGeometry(0, 0, 129, height());
        f.Pc->setGeometry(136, 0, 353 + dw, 311 + dh);
        f.tb->setGeometry(131, 311 + dh, 358 + dw, 25);
        f.tbv->setGeometry(489 + dw, 13, 33, 298 + dh);
        f.b_v->setGeometry(495 + dw, 315 + dh, 23, 17);
        // The lower controls of the panel keep their distance to its bottom edge.
        f.cb_an->setGeometry(4, 168 + dh, 125, 17);
        f.CB1->setGeometry(4, 186 + dh, 125, 17);
        f.cb_per->setGeometry(4, 213 + dh, 125, 17);
        f.Button1->setGeometry(8, 237 + dh, 113, 25);
        f.rg->setGeometry(8, 265 + dh, 113, 65);
    }

private:
    TForm1* form_;
};

QAction* add_item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
}  // namespace

TForm1::TForm1(AppModel& model, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), model_(model), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Derovar 2.01"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    build_menus();
    build_controls();
    connect_handlers();
    qApp->installEventFilter(this);
    resize(kDesignWidth, kDesignHeight + menuBar()->sizeHint().height() + sb->sizeHint().height());
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::build_menus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("file"));
    file->setObjectName(QStringLiteral("file1"));
    N3 = add_item(file, "N3", QStringLiteral("загрузить стереопару"));
    sbs1 = add_item(file, "sbs1", QStringLiteral("загрузить стереопару из одного файла"));
    save1 = add_item(file, "save1", QStringLiteral("сохранить стереопару"));
    N5 = add_item(file, "N5", QStringLiteral("загрузить анаглиф"));
    savepicture1 = add_item(file, "savepicture1", QStringLiteral("сохранить анаглиф"));
    N2 = add_item(file, "N2", QStringLiteral("сохранить плоское изображение"));
    exit1 = add_item(file, "exit1", QStringLiteral("exit"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("view"));
    view->setObjectName(QStringLiteral("view1"));
    settings1 = add_item(view, "settings1", QStringLiteral("settings"));
    objects1 = add_item(view, "objects1", QStringLiteral("objects"));

    QMenu* events = menuBar()->addMenu(QStringLiteral("events"));
    events->setObjectName(QStringLiteral("events1"));
    make1 = add_item(events, "make1", QStringLiteral("make"));

    build_glasses_menu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("help"));
    help->setObjectName(QStringLiteral("help1"));
    about1 = add_item(help, "about1", QStringLiteral("about"));
    help2 = add_item(help, "help2", QStringLiteral("help"));
}

void TForm1::build_controls() {
    auto* central = new CentralArea(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto check = [](QWidget* parent, const char* name, const QString& caption, bool checked) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(checked);
        return c;
    };
    Button2 = button(Panel1, "Button2", QStringLiteral("установки"));
    Button2->setGeometry(8, 8, 113, 25);
    b_objects = button(Panel1, "b_objects", QStringLiteral("объекты"));
    b_objects->setGeometry(8, 40, 113, 25);
    b_create = button(Panel1, "b_create", QStringLiteral("create picture"));
    b_create->setGeometry(8, 72, 113, 25);
    cb_an = check(Panel1, "cb_an", QStringLiteral("с накладками"), true);
    CB1 = check(Panel1, "CB1", QStringLiteral("объёмный курсор"), false);
    cb_per = check(Panel1, "cb_per", QStringLiteral("перспектива*"), false);
    Button1 = button(Panel1, "Button1", QStringLiteral("отцентровать"));

    rg = new QGroupBox(QStringLiteral("цвет фона"), Panel1);
    rg->setObjectName(QStringLiteral("rg"));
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

    Pc = new QTabWidget(central);
    Pc->setObjectName(QStringLiteral("Pc"));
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
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(p.page));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        *p.view = new PictureView(QString::fromLatin1(p.name), page);
        layout->addWidget(*p.view);
        Pc->addTab(page, p.caption);
    }
    Pc->setCurrentIndex(0);

    tb = new QSlider(Qt::Horizontal, central);
    tb->setObjectName(QStringLiteral("tb"));
    tb->setRange(0, kTbMax);
    tb->setValue(kTbHome);
    tb->setPageStep(4);
    tb->setTickInterval(1);
    tb->setTickPosition(QSlider::TicksBelow);
    tb->setToolTip(QStringLiteral("<<приближение \\/ удаление>>"));

    tbv = new QSlider(Qt::Vertical, central);
    tbv->setObjectName(QStringLiteral("tbv"));
    tbv->setRange(0, kTbvMax);
    tbv->setValue(kTbvHome);
    tbv->setTickInterval(1);
    tbv->setTickPosition(QSlider::TicksBothSides);
    tbv->setInvertedAppearance(true);  // the minimum at the top, as the design has it
    tbv->setInvertedControls(true);
    tbv->setToolTip(QStringLiteral("<<вверх \\/ вниз>>"));

    b_v = button(central, "b_v", QStringLiteral("N0"));

    sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(true);
    const int widths[3] = {100, 110, 50};
    const QString texts[3] = {QStringLiteral("рисунка нет"), QStringLiteral("готов"),
                              QStringLiteral("затрченное время: 0")};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(texts[i], sb);
        panels_[i]->setObjectName(QStringLiteral("sb_panel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        if (i < 2) panels_[i]->setFixedWidth(widths[i]);
        sb->addWidget(panels_[i]);
    }
    pb = new QProgressBar(sb);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    sb->addWidget(pb, 1);
}

void TForm1::connect_handlers() {
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { command([this, handler] { (this->*handler)(); }); });
    };
    on(N3, &QAction::triggered, &TForm1::N3Click);
    on(sbs1, &QAction::triggered, &TForm1::sbs1Click);
    on(save1, &QAction::triggered, &TForm1::save1Click);
    on(N5, &QAction::triggered, &TForm1::N5Click);
    on(savepicture1, &QAction::triggered, &TForm1::savepicture1Click);
    on(N2, &QAction::triggered, &TForm1::N2Click);
    on(exit1, &QAction::triggered, &TForm1::exit1Click);
    on(settings1, &QAction::triggered, &TForm1::settings1Click);
    on(Button2, &QPushButton::clicked, &TForm1::settings1Click);
    on(objects1, &QAction::triggered, &TForm1::objects1Click);
    on(b_objects, &QPushButton::clicked, &TForm1::objects1Click);
    on(make1, &QAction::triggered, &TForm1::b_createClick);
    on(b_create, &QPushButton::clicked, &TForm1::b_createClick);
    on(about1, &QAction::triggered, &TForm1::about1Click);
    on(help2, &QAction::triggered, &TForm1::help2Click);
    // A change of the selected item, not a click on the item already selected.
    connect(rg_buttons_, &QButtonGroup::idToggled, this, [this](int /*id*/, bool checked) {
        if (checked) command([this] { rgClick(); });
    });
    on(CB1, &QCheckBox::clicked, &TForm1::CB1Click);
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(tb, &QSlider::valueChanged, &TForm1::tbChange);
    on(tbv, &QSlider::valueChanged, &TForm1::tbChange);
    on(b_v, &QPushButton::clicked, &TForm1::b_vClick);
    for (PictureView* v : {i_iv, i_pl})
        connect(v, &PictureView::mouseMoved, this,
                [this](int x, int y) { command([=, this] { i_ivMouseMove(x, y); }); });
    for (PictureView* v : {I_l, I_r})
        connect(v, &PictureView::mouseMoved, this,
                [this](int x, int y) { command([=, this] { I_lMouseMove(x, y); }); });
}

void TForm1::set_side_windows(Tmen* about, Tob* ob_window, Tf_monitor* monitor, Tfm_set* settings) {
    men = about;
    ob = ob_window;
    f_monitor = monitor;
    fm_set = settings;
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
    FormClose();
    event->accept();
    // Closing the main window ends the program: the side windows, which refuse to
    // close on their own, go with it.
    for (QWidget* w : std::initializer_list<QWidget*>{men, ob, f_monitor, fm_set, help_})
        if (w != nullptr) w->hide();
    QCoreApplication::quit();
}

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
