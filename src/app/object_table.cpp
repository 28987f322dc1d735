#include "app/object_table.h"

#include "app/command.h"
#include "app/control_size.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/recent_files.h"
#include "app/table_changes.h"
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
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace derovar {

namespace {
// The design's client area below the menu bar: the table's smallest start size. The
// controls keep their design sizes as their smallest and grow where their texts need more.
constexpr int kDesignWidth = 518;
constexpr int kDesignHeight = 191;
constexpr int kDesignGridHeight = 119;
constexpr int kColumnWidth = 44;
constexpr int kRowHeight = 20;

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

// What a header section needs to show `text` whole, with the style's margins, in
// bold: Qt draws the current column's title and the current row's stamp bold.
QSize header_section_size(const QHeaderView* header, const QString& text) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = header->orientation();
    option.text = text;
    QFont bold = header->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
}

const QString kNotSavedQuestion = QStringLiteral("строки таблицы «объекты» не сохранены. сохранить их?");

// The one local file dropped, if that is what a drag brings.
std::optional<QString> one_local_file(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return std::nullopt;
    return data->urls()[0].toLocalFile();
}

bool is_obj_name(const QString& name) { return QFileInfo(name).suffix().compare(u"obj", Qt::CaseInsensitive) == 0; }

QString shown_path(const QString& name) { return QDir::toNativeSeparators(name); }
}  // namespace

Tob::Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window)
    : QMainWindow(nullptr), model_(model), dialogs_(dialogs), main_window_(main_window) {
    setObjectName(QStringLiteral("Tob"));
    // A title bar without a system menu and without buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAcceptDrops(true);
    undo_ = new QUndoStack(this);
    build_menus();
    build_controls();
    connect_handlers();
    run_command(this, dialogs_, [this] { FormCreate(); });
    // The history starts with the rows the window opens with.
    undo_->clear();
    mark_unchanged();
    fit_to_texts();
    resize(start_size());
    move(18, 129);
}

// The history, ended with the window's children, reports its last state to no one.
Tob::~Tob() { undo_->disconnect(); }

void Tob::build_menus() {
    QMenu* file = add_menu(menuBar(), "file1", QStringLiteral("&file"));
    save1 = add_item(file, "save1", QStringLiteral("&save"));
    load1 = add_item(file, "load1", QStringLiteral("&load"));
    importobj1 = add_item(file, "importobj1", QStringLiteral("&импорт OBJ…"));
    exportobj1 = add_item(file, "exportobj1", QStringLiteral("&экспорт OBJ…"));
    recentscenes1 = add_menu(file, "recentscenes1", QStringLiteral("недавние с&цены"));
    recentmodels1 = add_menu(file, "recentmodels1", QStringLiteral("недавние &модели"));
    file->addSeparator();
    refresh1 = add_item(file, "refresh1", QStringLiteral("&refresh table"));
    make1 = add_item(file, "make1", QStringLiteral("&make"));
    file->addSeparator();
    exit1 = add_item(file, "exit1", QStringLiteral("e&xit"));

    QMenu* edit = add_menu(menuBar(), "edit1", QStringLiteral("&edit"));
    undo1 = add_item(edit, "undo1", QStringLiteral("&отменить"));
    redo1 = add_item(edit, "redo1", QStringLiteral("&повторить"));

    QMenu* events = add_menu(menuBar(), "events1", QStringLiteral("e&vents"));
    createnextrow1 = add_item(events, "createnextrow1", QStringLiteral("&create next row"));
    events->addSeparator();
    deleelastrow1 = add_item(events, "deleelastrow1", QStringLiteral("&delee last row"));
    deleteall1 = add_item(events, "deleteall1", QStringLiteral("delete &all"));
    events->addSeparator();
    ok1 = add_item(events, "ok1", QStringLiteral("&ok"));

    // The scene's keys work from every window of the program.
    for (QAction* a : {save1, load1, undo1, redo1}) a->setShortcutContext(Qt::ApplicationShortcut);
    save1->setShortcut(QKeySequence::Save);
    load1->setShortcut(QKeySequence::Open);
    undo1->setShortcut(QKeySequence::Undo);
    redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undo1->setEnabled(false);
    redo1->setEnabled(false);
    nextrowkey1 = named<QAction>("nextrowkey1", this);
    nextrowkey1->setShortcuts({QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Return),
                               QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(nextrowkey1);

    RecentFiles(model_.settings_file, QStringLiteral("scenes"))
        .attach(recentscenes1, shown_path,
                [this](const QString& name) { run_command(this, dialogs_, [&] { load_scene(name); }); });
    RecentFiles(model_.settings_file, QStringLiteral("models"))
        .attach(recentmodels1, shown_path,
                [this](const QString& name) { run_command(this, dialogs_, [&] { import_model(name); }); });
}

void Tob::build_controls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    b_a_row = make_button(central, "b_a_row", QStringLiteral("next row"), QStringLiteral("новая строка"));
    b_d_row =
        make_button(central, "b_d_row", QStringLiteral("delete last row"), QStringLiteral("удалить последнюю строку"));
    Button1 = make_button(central, "Button1", QStringLiteral("ok"), QStringLiteral("выйти в главное окно"));

    sg = named<QTableView>("sg", central);
    rows_ = new TableRows(sg);
    rows_->on_edit = [this](int col, int row, const QString& text) { set_cell(col, row, text); };
    sg->setModel(rows_);
    sg->setToolTip(QStringLiteral("поле для ввода кординат"));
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
    if (auto* corner = sg->findChild<QAbstractButton*>()) corner->installEventFilter(new CornerTitle(sg));
    sg->installEventFilter(this);  // FormResize on every change of the grid's size
    // The scroll bar for the rows is always there, so that the columns, sized to the
    // width beside it, never reach under it when rows are added.
    sg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    std::vector<TableRow> first{stamped_row()};
    rows_->swap_rows(1, 0, first);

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
    stamps_need_ = -1;
    fit_stamps();
}

void Tob::fit_stamps() {
    int need = 0;
    for (const QString& text : rows_->widest_stamp_candidates())
        need = std::max(need, header_section_size(sg->verticalHeader(), text).width());
    if (need == stamps_need_) return;
    stamps_need_ = need;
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
    needs[0] =
        std::max({kColumnWidth, header_section_size(sg->horizontalHeader(), corner_title_).width(), stamps_need_});
    for (int c = 1; c < kTableColumns; ++c)
        needs[static_cast<std::size_t>(c)] =
            std::max(kColumnWidth, header_section_size(sg->horizontalHeader(), rows_->title(c)).width());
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
    on_command(nextrowkey1, &QAction::triggered, this, dialogs_, &Tob::sgClick);
    on_command(b_d_row, &QPushButton::clicked, this, dialogs_, &Tob::b_d_rowClick);
    on_command(Button1, &QPushButton::clicked, this, dialogs_, &Tob::Button1Click);
    connect(sg->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int /*logical*/, int from, int to) { move_row(from, to); });

    // An edit open in the grid is ended first, so that what it holds is undone in turn.
    connect(undo1, &QAction::triggered, this, [this] {
        sg->setFocus();
        undo_->undo();
    });
    connect(redo1, &QAction::triggered, this, [this] { undo_->redo(); });
    connect(undo_, &QUndoStack::canUndoChanged, undo1, &QAction::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redo1, &QAction::setEnabled);
    connect(undo_, &QUndoStack::undoTextChanged, undo1, [this](const QString& what) {
        undo1->setText(what.isEmpty() ? QStringLiteral("&отменить") : QStringLiteral("&отменить: ") + what);
    });
    connect(undo_, &QUndoStack::redoTextChanged, redo1, [this](const QString& what) {
        redo1->setText(what.isEmpty() ? QStringLiteral("&повторить") : QStringLiteral("&повторить: ") + what);
    });
    connect(undo_, &QUndoStack::cleanChanged, this, [this] { update_title(); });
}

// --- Cells ----------------------------------------------------------------------

int Tob::row_count() const { return rows_->rows() + 1; }

void Tob::set_row_count(int rows) {
    const int data_rows = std::max(rows, 1) - 1;
    if (data_rows > rows_->rows())
        change_rows(row_count(), 0,
                    std::vector<TableRow>(static_cast<std::size_t>(data_rows - rows_->rows()),
                                          TableRow{std::nullopt, std::make_shared<const RowCells>(), false}),
                    QStringLiteral("next row"));
    else if (data_rows < rows_->rows())
        change_rows(data_rows + 1, rows_->rows() - data_rows, {}, QStringLiteral("delete last row"));
}

QString Tob::cell(int col, int row) const {
    if (row == 0 && col == 0) return corner_title_;
    return rows_->text(col, row);
}

void Tob::set_cell(int col, int row, const QString& text) {
    if (col < 0 || col >= kTableColumns || row < 0 || row >= row_count()) return;
    if (row == 0) {
        if (col == 0) {
            corner_title_ = text;
            if (auto* corner = sg->findChild<QAbstractButton*>()) corner->setText(text);
        }
        rows_->write(col, 0, text);
        return;
    }
    // A stamp written anew is read from its text, even where it shows the same.
    if (rows_->text(col, row) == text && !(col == 0 && rows_->stored_time(row))) return;
    change_rows(row, 1, {rows_->row(row).with_cell(col, text)}, QStringLiteral("правка ячейки"));
}

TableRow Tob::stamped_row() {
    RowCells cells;
    cells[0] = date_time_text(QDateTime::currentDateTime(), QLocale());
    return {std::nullopt, std::make_shared<const RowCells>(std::move(cells)), false};
}

void Tob::change_rows(int first, int count, std::vector<TableRow> rows, const QString& what,
                      const std::optional<QString>& file) {
    undo_->push(new RowsChange(
        *rows_, first, count, std::move(rows), what,
        [this] {
            fit_stamps();
            update_title();
        },
        file ? &scene_file_ : nullptr, file.value_or(QString())));
}

void Tob::show_objects(const QString& what, const std::optional<QString>& file) {
    std::vector<TableRow> rows;
    rows.reserve(model_.objects.size());
    for (const r_object& o : model_.objects) rows.push_back(TableRow::of_record(o));
    change_rows(1, rows_->rows(), std::move(rows), what, file);
}

void Tob::mark_unchanged() {
    undo_->setClean();
    update_title();
}

bool Tob::rows_changed() const { return !undo_->isClean(); }

void Tob::update_title() {
    QString name = QFileInfo(scene_file_).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));  // shown as it is, not as the mark
    setWindowTitle(name.isEmpty() ? QStringLiteral("объекты[*]") : QStringLiteral("объекты — %1[*]").arg(name));
    setWindowModified(rows_changed());
    emit scene_state_changed();
}

bool Tob::may_replace_rows(QWidget* parent, const QString& caption) {
    if (!rows_changed()) return true;
    switch (dialogs_.ask_yes_no_cancel(parent, kNotSavedQuestion, caption)) {
    case Dialogs::Answer::No: return true;
    case Dialogs::Answer::Cancel: return false;
    case Dialogs::Answer::Yes: break;
    }
    // A cancelled save dialog or a failed save keeps the rows, and the command stops.
    run_command(this, dialogs_, [this] { save1Click(); });
    return !rows_changed();
}

// A row dragged by its fixed cell: the header only changes its visual order, so
// the move is undone there and done in the rows instead, keeping the on-screen
// order and the row numbers the same.
void Tob::move_row(int from, int to) {
    QHeaderView* header = sg->verticalHeader();
    {
        const QSignalBlocker block(header);
        header->moveSection(to, from);
    }
    if (from == to) return;
    undo_->push(new RowMove(*rows_, from + 1, to + 1, [this](int row) {
        sg->setCurrentIndex(rows_->index(row - 1, std::max(sg->currentIndex().column(), 0)));
    }));
}

// --- Commands -------------------------------------------------------------------

void Tob::FormCreate() {
    const QString titles[kTableColumns] = {
        QStringLiteral("time объекта"), QStringLiteral("what item"), QStringLiteral("x1"),        QStringLiteral("y1"),
        QStringLiteral("z1"),           QStringLiteral("x2"),        QStringLiteral("y2"),        QStringLiteral("z2"),
        QStringLiteral("x3"),           QStringLiteral("y3"),        QStringLiteral("z3(размер)")};
    for (int c = 0; c < kTableColumns; ++c) set_cell(c, 0, titles[c]);
    const QString default_file = model_.data_file(QStringLiteral("default.obj_i"));
    if (QFileInfo(default_file).isFile()) {
        model_.file_stamps.read(default_file);
        on_file(default_file, [&] { load_objects(model_.objects, native_path(default_file)); });
        show_objects(QString(), default_file);
    }
}

void Tob::make1Click() {
    const int n = row_count() - 1;
    model_.objects.resize(static_cast<std::size_t>(n));
    const QLocale locale;
    for (int r = 1; r <= n; ++r) {
        r_object& record = model_.objects[static_cast<std::size_t>(r - 1)];
        const TableRow& row = rows_->row(r);
        // A row still showing its record makes that record without its texts.
        if (!row.cells && row.record) {
            object_from_shown_row(*row.record, record);
            continue;
        }
        RowCells cells = row.cells ? *row.cells : RowCells{};
        const RowCells before = cells;
        // The padding added to short cells is shown, also when a later cell fails.
        const auto show_padding = [&] {
            for (int c = 0; c < kTableColumns; ++c)
                if (cells[static_cast<std::size_t>(c)] != before[static_cast<std::size_t>(c)])
                    rows_->write(c, r, cells[static_cast<std::size_t>(c)]);
        };
        try {
            row_to_object(cells, record, locale, rows_->stored_time(r));
        } catch (...) {
            show_padding();
            throw;
        }
        show_padding();
    }
}

void Tob::refresh1Click() { show_objects(QStringLiteral("refresh table")); }

void Tob::sgClick() {
    const int row = row_count();
    change_rows(row, 0, {stamped_row()}, QStringLiteral("next row"));
    // Typing goes on in the new row's "what item" cell, in sight.
    const QModelIndex at = rows_->index(row - 1, 0);
    sg->setCurrentIndex(at);
    sg->scrollTo(at);
    sg->setFocus(Qt::OtherFocusReason);
}

void Tob::b_d_rowClick() {
    if (row_count() > 2)
        change_rows(row_count() - 1, 1, {}, QStringLiteral("delete last row"));
    else
        delete_all();
}

void Tob::deleteall1Click() {
    if (!may_replace_rows(this, QStringLiteral("delete all"))) return;
    delete_all();
}

void Tob::delete_all() { change_rows(1, rows_->rows(), {stamped_row()}, QStringLiteral("delete all")); }

void Tob::clear_row(int row) {
    if (row < 1 || row >= row_count()) return;
    change_rows(row, 1, {TableRow{std::nullopt, std::make_shared<const RowCells>(), false}},
                QStringLiteral("правка ячейки"));
}

void Tob::save1Click() {
    const auto name = dialogs_.save_file(this, {QString(), model_.data_dir, kFilter, last_save_name_});
    if (!name) return;
    last_save_name_ = *name;
    if (!model_.file_stamps.may_replace(this, dialogs_, *name)) return;
    make1Click();
    on_file(*name, [&] { save_objects(model_.objects, native_path(*name)); });
    model_.file_stamps.read(*name);
    scene_file_ = *name;
    mark_unchanged();
    RecentFiles(model_.settings_file, QStringLiteral("scenes")).add(*name);
}

void Tob::load1Click() {
    if (!may_replace_rows(this, QStringLiteral("load"))) return;
    const auto name = dialogs_.open_file(this, {QString(), model_.data_dir, kFilter, last_open_name_});
    if (!name) return;
    last_open_name_ = *name;
    read_scene(*name);
}

void Tob::load_scene(const QString& name) {
    if (!may_replace_rows(this, QStringLiteral("load"))) return;
    read_scene(name);
}

void Tob::read_scene(const QString& name) {
    if (!QFileInfo(name).isFile()) {
        dialogs_.message(this, QStringLiteral("такого файла нет"), QStringLiteral("внимание"), Dialogs::Icon::Warning);
        return;
    }
    model_.file_stamps.read(name);
    on_file(name, [&] { load_objects(model_.objects, native_path(name)); });
    show_objects(QStringLiteral("load ") + QFileInfo(name).fileName(), name);
    mark_unchanged();
    RecentFiles(model_.settings_file, QStringLiteral("scenes")).add(name);
}

void Tob::importobj1Click() {
    if (!may_replace_rows(this, QStringLiteral("импорт OBJ…"))) return;
    const auto name = dialogs_.open_file(this, {QString(), model_.data_dir, kObjFilter, last_import_name_});
    if (!name) return;
    last_import_name_ = *name;
    read_model(*name);
}

void Tob::import_model(const QString& name) {
    if (!may_replace_rows(this, QStringLiteral("импорт OBJ…"))) return;
    read_model(name);
}

void Tob::read_model(const QString& name) {
    if (!QFileInfo(name).isFile()) {
        dialogs_.message(this, QStringLiteral("такого файла нет"), QStringLiteral("внимание"), Dialogs::Icon::Warning);
        return;
    }
    // The command line's defaults: a wireframe fitted into the design's view.
    ImportOptions options;
    options.time = ole_date(QDateTime::currentDateTime());
    model_.objects = on_file(name, [&] { return obj_to_scene(read_obj_file(native_path(name)), options); });
    // Rows that no scene file holds yet: not saved.
    show_objects(QStringLiteral("импорт OBJ ") + QFileInfo(name).fileName(), name);
    RecentFiles(model_.settings_file, QStringLiteral("models")).add(name);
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

void Tob::dragEnterEvent(QDragEnterEvent* event) {
    if (one_local_file(event->mimeData())) event->acceptProposedAction();
}

void Tob::dropEvent(QDropEvent* event) {
    const std::optional<QString> name = one_local_file(event->mimeData());
    if (!name) return;
    event->acceptProposedAction();
    // An OBJ model is imported, anything else loaded as a scene.
    run_command(this, dialogs_, [&] {
        if (is_obj_name(*name))
            import_model(*name);
        else
            load_scene(*name);
    });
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
