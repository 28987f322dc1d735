#include "app/object_table.h"

#include "app/command.h"
#include "app/control_size.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "core/base/date_time.h"
#include "core/base/file_path.h"
#include "core/base/safe_file.h"
#include "core/files/obj_model.h"
#include "core/files/scene_file.h"
#include "core/stereo/obj_export.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

namespace derovar {

namespace {
// The design's client area below the menu bar: the table's smallest start size. The
// controls keep their design sizes as their smallest and grow where their texts need more.
constexpr int kDesignWidth = 518;
constexpr int kDesignHeight = 191;
constexpr int kDesignGridHeight = 119;
constexpr int kColumnWidth = 44;
constexpr int kRowHeight = 20;
// A time stamp cell shown from a stored record keeps that record's time (its bits)
// here, for as long as its text is not replaced.
constexpr int kStoredTimeRole = Qt::UserRole;

const QString kFilter = QStringLiteral("объекты|*.obj_i");
const QString kObjFilter = QStringLiteral("модели OBJ|*.obj;*.OBJ|all|*.*");

// Paints the title of the fixed column into the grid's top-left corner, which Qt
// leaves as a blank button.
class CornerTitle : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        QStylePainter painter(button);
        QStyleOptionHeader option;
        option.initFrom(button);
        option.rect = button->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = button->text();
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
};

// What a header section needs to show `text` whole, with the style's margins.
QSize header_section_size(const QHeaderView* header, const QString& text) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = header->orientation();
    option.text = text;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
}
}  // namespace

Tob::Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window)
    : QMainWindow(nullptr), model_(model), dialogs_(dialogs), main_window_(main_window) {
    setObjectName(QStringLiteral("Tob"));
    setWindowTitle(QStringLiteral("объекты"));
    // A title bar without a system menu and without buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    build_menus();
    build_controls();
    connect_handlers();
    run_command(this, dialogs_, [this] { FormCreate(); });
    mark_unchanged();
    fit_to_texts();
    resize(start_size());
    move(18, 129);
}

void Tob::build_menus() {
    QMenu* file = add_menu(menuBar(), "file1", QStringLiteral("file"));
    save1 = add_item(file, "save1", QStringLiteral("save"));
    load1 = add_item(file, "load1", QStringLiteral("load"));
    importobj1 = add_item(file, "importobj1", QStringLiteral("импорт OBJ…"));
    exportobj1 = add_item(file, "exportobj1", QStringLiteral("экспорт OBJ…"));
    file->addSeparator();
    refresh1 = add_item(file, "refresh1", QStringLiteral("refresh table"));
    make1 = add_item(file, "make1", QStringLiteral("make"));
    file->addSeparator();
    exit1 = add_item(file, "exit1", QStringLiteral("exit"));

    QMenu* events = add_menu(menuBar(), "events1", QStringLiteral("events"));
    createnextrow1 = add_item(events, "createnextrow1", QStringLiteral("create next row"));
    events->addSeparator();
    deleelastrow1 = add_item(events, "deleelastrow1", QStringLiteral("delee last row"));
    deleteall1 = add_item(events, "deleteall1", QStringLiteral("delete all"));
    events->addSeparator();
    ok1 = add_item(events, "ok1", QStringLiteral("ok"));
}

void Tob::build_controls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    b_a_row = make_button(central, "b_a_row", QStringLiteral("next row"), QStringLiteral("новая строка"));
    b_d_row =
        make_button(central, "b_d_row", QStringLiteral("delete last row"), QStringLiteral("удалить последнюю строку"));
    Button1 = make_button(central, "Button1", QStringLiteral("ok"), QStringLiteral("выйти в главное окно"));

    sg = named<QTableWidget>("sg", central);
    sg->setToolTip(QStringLiteral("поле для ввода кординат"));
    sg->setColumnCount(kTableColumns - 1);
    sg->setShowGrid(true);
    sg->setTabKeyNavigation(true);
    sg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sg->setSelectionBehavior(QAbstractItemView::SelectItems);
    sg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    QHeaderView* columns = sg->horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(kColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* rows = sg->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsMovable(true);
    rows->setFixedWidth(kColumnWidth);
    rows->setTextElideMode(Qt::ElideRight);
    for (int c = 1; c < kTableColumns; ++c) sg->setHorizontalHeaderItem(c - 1, new QTableWidgetItem());
    if (auto* corner = sg->findChild<QAbstractButton*>()) corner->installEventFilter(new CornerTitle(sg));
    sg->installEventFilter(this);  // FormResize on every change of the grid's size
    // The scroll bar for the rows is always there, so that the columns, sized to the
    // width beside it, never reach under it when rows are added.
    sg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    set_row_count(2);

    // The buttons above and below the grid span the window; the grid takes what the
    // window gains in height.
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 0, 26, 8);
    layout->setSpacing(0);
    layout->addWidget(b_a_row);
    layout->addWidget(sg, 1);
    layout->addWidget(b_d_row);
    layout->addSpacing(7);
    layout->addWidget(Button1);
}

void Tob::fit_to_texts() {
    for (QPushButton* b : {b_a_row, b_d_row}) b->setMinimumSize(at_least({0, 17}, b));
    Button1->setMinimumSize(at_least({0, 25}, Button1));
    // Rows as high as the design's or as their time stamps need.
    const int row_height =
        std::max(kRowHeight, header_section_size(sg->verticalHeader(), QStringLiteral("0")).height());
    sg->verticalHeader()->setDefaultSectionSize(row_height);
    FormResize();
}

QSize Tob::start_size() const {
    // The grid wide enough for every column's title and every time stamp beside the
    // vertical scroll bar, and of the design's height; the window around it.
    int columns = 2 * sg->frameWidth() + sg->verticalScrollBar()->sizeHint().width();
    for (const int need : column_needs()) columns += need;
    const QMargins m = centralWidget()->layout()->contentsMargins();
    const int width = std::max(kDesignWidth, m.left() + columns + m.right());
    const int height =
        std::max(kDesignHeight, m.top() + b_a_row->minimumHeight() + kDesignGridHeight + b_d_row->minimumHeight() + 7 +
                                    Button1->minimumHeight() + m.bottom());
    return {width, height + menuBar()->sizeHint().height()};
}

std::array<int, kTableColumns> Tob::column_needs() const {
    std::array<int, kTableColumns> needs{};
    // The fixed column shows the time stamps under the corner's title. Every column is
    // at least as wide as the design's, which shows a typed "-100" whole.
    const QHeaderView* stamps = sg->verticalHeader();
    needs[0] = std::max(kColumnWidth, header_section_size(sg->horizontalHeader(), corner_title_).width());
    for (int r = 0; r < sg->rowCount(); ++r)
        if (const QTableWidgetItem* item = sg->verticalHeaderItem(r))
            needs[0] = std::max(needs[0], header_section_size(stamps, item->text()).width());
    for (int c = 1; c < kTableColumns; ++c) {
        const QTableWidgetItem* title = sg->horizontalHeaderItem(c - 1);
        needs[static_cast<std::size_t>(c)] =
            std::max(kColumnWidth,
                     header_section_size(sg->horizontalHeader(), title != nullptr ? title->text() : QString()).width());
    }
    return needs;
}

void Tob::connect_handlers() {
    on_command(save1, &QAction::triggered, this, dialogs_, &Tob::save1Click);
    on_command(load1, &QAction::triggered, this, dialogs_, &Tob::load1Click);
    on_command(importobj1, &QAction::triggered, this, dialogs_, &Tob::importobj1Click);
    on_command(exportobj1, &QAction::triggered, this, dialogs_, &Tob::exportobj1Click);
    on_command(refresh1, &QAction::triggered, this, dialogs_, &Tob::refresh1Click);
    on_command(make1, &QAction::triggered, this, dialogs_, &Tob::make1Click);
    // "exit" has no command.
    on_command(createnextrow1, &QAction::triggered, this, dialogs_, &Tob::save1Click);
    on_command(deleelastrow1, &QAction::triggered, this, dialogs_, &Tob::b_d_rowClick);
    on_command(deleteall1, &QAction::triggered, this, dialogs_, &Tob::deleteall1Click);
    on_command(ok1, &QAction::triggered, this, dialogs_, &Tob::make1Click);
    on_command(b_a_row, &QPushButton::clicked, this, dialogs_, &Tob::sgClick);
    on_command(b_d_row, &QPushButton::clicked, this, dialogs_, &Tob::b_d_rowClick);
    on_command(Button1, &QPushButton::clicked, this, dialogs_, &Tob::Button1Click);
    connect(sg->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int /*logical*/, int from, int to) { move_row(from, to); });
}

// --- Cells ----------------------------------------------------------------------

int Tob::row_count() const { return sg->rowCount() + 1; }

void Tob::set_row_count(int rows) {
    const int old_rows = sg->rowCount();
    sg->setRowCount(std::max(rows, 1) - 1);
    // Every data row has its own time stamp cell; without one Qt would show a number.
    for (int r = old_rows; r < sg->rowCount(); ++r) sg->setVerticalHeaderItem(r, new QTableWidgetItem());
}

QString Tob::cell(int col, int row) const {
    if (col < 0 || col >= kTableColumns || row < 0 || row >= row_count()) return {};
    const QTableWidgetItem* item = nullptr;
    if (row == 0)
        item = col == 0 ? nullptr : sg->horizontalHeaderItem(col - 1);
    else
        item = col == 0 ? sg->verticalHeaderItem(row - 1) : sg->item(row - 1, col - 1);
    if (row == 0 && col == 0) return corner_title_;
    return item != nullptr ? item->text() : QString();
}

void Tob::set_cell(int col, int row, const QString& text) {
    if (col < 0 || col >= kTableColumns || row < 0 || row >= row_count()) return;
    if (row == 0 && col == 0) {
        corner_title_ = text;
        if (auto* corner = sg->findChild<QAbstractButton*>()) corner->setText(text);
        return;
    }
    QTableWidgetItem* item = nullptr;
    if (row == 0)
        item = sg->horizontalHeaderItem(col - 1);
    else
        item = col == 0 ? sg->verticalHeaderItem(row - 1) : sg->item(row - 1, col - 1);
    if (item != nullptr) {
        item->setText(text);
        if (row > 0 && col == 0) item->setData(kStoredTimeRole, QVariant());
        return;
    }
    item = new QTableWidgetItem(text);
    if (row == 0)
        sg->setHorizontalHeaderItem(col - 1, item);
    else if (col == 0)
        sg->setVerticalHeaderItem(row - 1, item);
    else
        sg->setItem(row - 1, col - 1, item);
}

void Tob::set_row_cells(int row, const RowCells& cells) {
    for (int c = 0; c < kTableColumns; ++c) set_cell(c, row, cells[static_cast<std::size_t>(c)]);
}

QStringList Tob::rows_text() const {
    QStringList rows;
    for (int r = 1; r < row_count(); ++r) {
        QStringList cells;
        for (int c = 0; c < kTableColumns; ++c) {
            QString text = cell(c, r);
            // "make" pads short cells with spaces, which changes nothing the row means.
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            cells << text;
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

void Tob::mark_unchanged() { unchanged_rows_ = rows_text(); }

bool Tob::rows_changed() const { return rows_text() != unchanged_rows_; }

void Tob::stamp_now(int row) { set_cell(0, row, date_time_text(QDateTime::currentDateTime(), QLocale())); }

// A row dragged by its fixed cell: the header only changes its visual order, so
// the move is undone there and done in the cells instead, keeping the on-screen
// order and the row numbers the same.
void Tob::move_row(int from, int to) {
    QHeaderView* header = sg->verticalHeader();
    {
        const QSignalBlocker block(header);
        header->moveSection(to, from);
    }
    if (from == to) return;
    QList<QTableWidgetItem*> items;
    for (int c = 0; c < sg->columnCount(); ++c) items << sg->takeItem(from, c);
    QTableWidgetItem* stamp = sg->takeVerticalHeaderItem(from);
    sg->removeRow(from);
    sg->insertRow(to);
    for (int c = 0; c < sg->columnCount(); ++c)
        if (items[c] != nullptr) sg->setItem(to, c, items[c]);
    sg->setVerticalHeaderItem(to, stamp != nullptr ? stamp : new QTableWidgetItem());
    sg->setCurrentCell(to, std::max(sg->currentColumn(), 0));
}

// --- Commands -------------------------------------------------------------------

void Tob::FormCreate() {
    const QString titles[kTableColumns] = {
        QStringLiteral("time объекта"), QStringLiteral("what item"), QStringLiteral("x1"),        QStringLiteral("y1"),
        QStringLiteral("z1"),           QStringLiteral("x2"),        QStringLiteral("y2"),        QStringLiteral("z2"),
        QStringLiteral("x3"),           QStringLiteral("y3"),        QStringLiteral("z3(размер)")};
    for (int c = 0; c < kTableColumns; ++c) set_cell(c, 0, titles[c]);
    stamp_now(1);
    const QString default_file = model_.data_file(QStringLiteral("default.obj_i"));
    if (QFileInfo(default_file).isFile()) {
        model_.file_stamps.read(default_file);
        on_file(default_file, [&] { load_objects(model_.objects, native_path(default_file)); });
        refresh1Click();
    }
}

void Tob::make1Click() {
    const int n = row_count() - 1;
    model_.objects.resize(static_cast<std::size_t>(n));
    const QLocale locale;
    for (int r = 1; r <= n; ++r) {
        RowCells cells;
        for (int c = 0; c < kTableColumns; ++c) cells[static_cast<std::size_t>(c)] = cell(c, r);
        const RowCells before = cells;
        // The padding added to short cells is shown, also when a later cell fails.
        const auto show_padding = [&] {
            for (int c = 0; c < kTableColumns; ++c)
                if (cells[static_cast<std::size_t>(c)] != before[static_cast<std::size_t>(c)])
                    set_cell(c, r, cells[static_cast<std::size_t>(c)]);
        };
        try {
            row_to_object(cells, model_.objects[static_cast<std::size_t>(r - 1)], locale, stored_time(r));
        } catch (...) {
            show_padding();
            throw;
        }
        show_padding();
    }
}

void Tob::refresh1Click() {
    set_row_count(static_cast<int>(model_.objects.size()) + 1);
    const QLocale locale;
    for (std::size_t i = 0; i < model_.objects.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        set_row_cells(row, object_to_row(model_.objects[i], locale));
        sg->verticalHeaderItem(row - 1)->setData(kStoredTimeRole,
                                                 QVariant::fromValue(std::bit_cast<quint64>(model_.objects[i].time)));
    }
}

std::optional<double> Tob::stored_time(int row) const {
    const QTableWidgetItem* item = row > 0 && row < row_count() ? sg->verticalHeaderItem(row - 1) : nullptr;
    if (item == nullptr) return std::nullopt;
    const QVariant bits = item->data(kStoredTimeRole);
    if (!bits.isValid()) return std::nullopt;
    return std::bit_cast<double>(bits.value<quint64>());
}

void Tob::sgClick() {
    const int row = row_count();
    set_row_count(row + 1);
    clear_row(row);
    stamp_now(row);
    // Typing goes on in the new row's "what item" cell, in sight.
    sg->setCurrentCell(row - 1, 0);
    sg->scrollTo(sg->model()->index(row - 1, 0));
    sg->setFocus(Qt::OtherFocusReason);
}

void Tob::b_d_rowClick() {
    if (row_count() > 2)
        set_row_count(row_count() - 1);
    else
        deleteall1Click();
}

void Tob::deleteall1Click() {
    set_row_count(2);
    clear_row(1);
    stamp_now(1);
}

void Tob::clear_row(int row) {
    for (int c = 0; c < kTableColumns; ++c) set_cell(c, row, QString());
}

void Tob::save1Click() {
    const auto name = dialogs_.save_file(this, {QString(), model_.data_dir, kFilter, last_save_name_});
    if (!name) return;
    last_save_name_ = *name;
    if (!model_.file_stamps.may_replace(this, dialogs_, *name)) return;
    make1Click();
    on_file(*name, [&] { save_objects(model_.objects, native_path(*name)); });
    model_.file_stamps.read(*name);
    mark_unchanged();
}

void Tob::load1Click() {
    const auto name = dialogs_.open_file(this, {QString(), model_.data_dir, kFilter, last_open_name_});
    if (!name) return;
    last_open_name_ = *name;
    if (!QFileInfo(*name).isFile()) {
        dialogs_.message(this, QStringLiteral("такого файла нет"), QStringLiteral("внимание"), Dialogs::Icon::Warning);
        return;
    }
    model_.file_stamps.read(*name);
    on_file(*name, [&] { load_objects(model_.objects, native_path(*name)); });
    refresh1Click();
    mark_unchanged();
}

void Tob::importobj1Click() {
    const auto name = dialogs_.open_file(this, {QString(), model_.data_dir, kObjFilter, last_import_name_});
    if (!name) return;
    last_import_name_ = *name;
    if (!QFileInfo(*name).isFile()) {
        dialogs_.message(this, QStringLiteral("такого файла нет"), QStringLiteral("внимание"), Dialogs::Icon::Warning);
        return;
    }
    // The command line's defaults: a wireframe fitted into the design's view.
    ImportOptions options;
    options.time = ole_date(QDateTime::currentDateTime());
    model_.objects = on_file(*name, [&] { return obj_to_scene(read_obj_file(native_path(*name)), options); });
    refresh1Click();
}

void Tob::exportobj1Click() {
    const auto name = dialogs_.save_file(this, {QString(), model_.data_dir, kObjFilter, last_export_name_});
    if (!name) return;
    last_export_name_ = *name;
    make1Click();
    const std::string text = scene_to_obj(model_.objects);
    on_file(*name, [&] { write_file_atomically(native_path(*name), Bytes(text.begin(), text.end())); });
}

void Tob::Button1Click() {
    if (main_window_ != nullptr) main_window_->activateWindow();
    make1Click();
}

std::vector<int> column_widths(int total, const std::vector<int>& needs) {
    std::vector<int> widths(needs.size(), 0);
    std::vector<bool> fixed(needs.size(), false);
    int left = total;
    auto open = static_cast<int>(needs.size());
    // The widest needs first: while a column needs more than an equal share of what
    // is left, it takes its need and the others share the rest.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int share = left / open;
        for (std::size_t i = 0; i < needs.size(); ++i)
            if (!fixed[i] && needs[i] > share) {
                fixed[i] = true;
                widths[i] = needs[i];
                left -= needs[i];
                --open;
                changed = true;
            }
    }
    const int share = open > 0 ? std::max(left / open, 0) : 0;
    for (std::size_t i = 0; i < needs.size(); ++i)
        if (!fixed[i]) widths[i] = std::max(share, needs[i]);
    return widths;
}

void Tob::FormResize() {
    // The columns share the grid's inner width equally, as far as their titles and
    // the time stamps allow; a column whose text needs more gets what it needs.
    const int total = sg->width() - 2 * sg->frameWidth() - sg->verticalScrollBar()->sizeHint().width();
    const std::array<int, kTableColumns> needs = column_needs();
    const std::vector<int> widths = column_widths(total, {needs.begin(), needs.end()});
    sg->verticalHeader()->setFixedWidth(widths[0]);
    for (int c = 1; c < kTableColumns; ++c) sg->setColumnWidth(c - 1, widths[static_cast<std::size_t>(c)]);
}

bool Tob::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sg && event->type() == QEvent::Resize) FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void Tob::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_to_texts();
}

void Tob::closeEvent(QCloseEvent* event) {
    // The table stays open for the whole run; closing it hands the focus back.
    event->ignore();
    if (main_window_ != nullptr) main_window_->activateWindow();
}

}  // namespace derovar
