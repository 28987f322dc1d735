#pragma once
// Tob, the object table: the working copy of the scene, one row per scene record.
//
// The grid has 11 columns and a fixed title row. Cells are addressed as (col, row)
// with row 0 the titles and column 0 the time stamps; data row r stands for record
// r - 1 of the scene list. On screen the time stamps are the vertical header (the
// fixed column, dragged to reorder rows) and the titles the horizontal header. The
// grid is a view over the rows (TableRows), which make their texts on demand.
//
// Every change of the rows can be undone: typed cells, "next row", the deletions, a
// load, an import, a refresh and a row dragged elsewhere. Where a load, an import or
// "delete all" would replace rows that were not saved, the window asks first.

#include "app/app_model.h"
#include "app/table_rows.h"
#include "core/files/table_codec.h"

#include <QMainWindow>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QUndoStack;

namespace derovar {

class Dialogs;

class Tob : public QMainWindow {
    Q_OBJECT
public:
    Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window);
    ~Tob() override;

    // The grid's cells. row_count() includes the title row; reading a cell outside
    // the grid gives an empty text and writing one does nothing.
    // Writing a data row's cell is an edit as typed into the grid, which can be undone.
    [[nodiscard]] int row_count() const;
    // Adds empty rows at the end or drops rows from the end, as one change.
    void set_row_count(int rows);
    [[nodiscard]] QString cell(int col, int row) const;
    void set_cell(int col, int row, const QString& text);

    // Whether the rows differ from what they were right after the last load or save,
    // or after start when neither happened: typed work that exiting would lose.
    [[nodiscard]] bool rows_changed() const;
    // Asks whether to save rows that differ from the last load or save before
    // `caption`'s command replaces them (Yes saves, No goes on, Cancel stops); true
    // when the command may go on. Asks nothing when the rows are saved.
    bool may_replace_rows(QWidget* parent, const QString& caption);
    // The file the rows were last loaded from, imported from or saved to; empty if none.
    [[nodiscard]] const QString& scene_file() const { return scene_file_; }

    // The work of "load" and "импорт OBJ…" for a file already chosen (a drop, the
    // recent files), each after the question above.
    void load_scene(const QString& name);
    void import_model(const QString& name);

    [[nodiscard]] QUndoStack* undo_stack() const { return undo_; }

    // Handlers, named after their control and event. make1Click rebuilds `objects`
    // from the rows without any dialog and throws Error at the first bad cell.
    void FormCreate();
    void make1Click();
    void refresh1Click();
    void sgClick();
    void b_d_rowClick();
    void deleteall1Click();
    void clear_row(int row);
    void save1Click();
    void load1Click();
    // A Wavefront OBJ model read into the table as if a scene had been loaded, and
    // the table (after a make) written as one.
    void importobj1Click();
    void exportobj1Click();
    void Button1Click();
    void FormResize();

    // Controls, named as in the design.
    QPushButton* b_a_row = nullptr;
    QTableView* sg = nullptr;
    QPushButton* b_d_row = nullptr;
    QPushButton* Button1 = nullptr;

    QAction* save1 = nullptr;
    QAction* load1 = nullptr;
    QAction* importobj1 = nullptr;
    QAction* exportobj1 = nullptr;
    QAction* refresh1 = nullptr;
    QAction* make1 = nullptr;
    QAction* exit1 = nullptr;
    QAction* createnextrow1 = nullptr;
    QAction* deleelastrow1 = nullptr;
    QAction* deleteall1 = nullptr;
    QAction* ok1 = nullptr;
    QMenu* recentscenes1 = nullptr;
    QMenu* recentmodels1 = nullptr;
    QAction* undo1 = nullptr;
    QAction* redo1 = nullptr;
    // Insert or Ctrl+Enter anywhere in the window: "next row".
    QAction* nextrowkey1 = nullptr;

signals:
    // The scene's file or its saved state changed (the window titles show both).
    void scene_state_changed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_menus();
    void build_controls();
    void connect_handlers();
    // Grows the buttons and rows, from their design sizes, to what their texts need.
    void fit_to_texts();
    // What each of the 11 columns needs to show its title (and, the fixed column, the
    // time stamps) whole.
    [[nodiscard]] std::array<int, kTableColumns> column_needs() const;
    // The design's size, or wider where the columns need more.
    [[nodiscard]] QSize start_size() const;
    void move_row(int from, int to);
    // A row of empty cells stamped with the current date and time.
    [[nodiscard]] static TableRow stamped_row();
    // Puts `rows` in place of `count` data rows from `first` on, as one change of the
    // undo history; `file` (when given) becomes the scene's file with it.
    void change_rows(int first, int count, std::vector<TableRow> rows, const QString& what,
                     const std::optional<QString>& file = std::nullopt);
    // The rows of `objects`, in place of all rows.
    void show_objects(const QString& what, const std::optional<QString>& file = std::nullopt);
    void delete_all();
    // "load" and "импорт OBJ…" once the file is chosen and the question answered.
    void read_scene(const QString& name);
    void read_model(const QString& name);
    void mark_unchanged();
    void update_title();
    // Grows the fixed column when a stamp wider than it was written.
    void fit_stamps();

    AppModel& model_;
    Dialogs& dialogs_;
    QWidget* main_window_;
    QString corner_title_;
    QString last_open_name_;
    QString last_save_name_;
    QString last_import_name_;
    QString last_export_name_;
    QString scene_file_;
    TableRows* rows_ = nullptr;
    QUndoStack* undo_ = nullptr;
    // What the time stamps need, as last measured.
    int stamps_need_ = 0;
};

// Widths of columns that share `total` pixels equally where their needs allow: a
// column that needs more than an equal share of what the wider ones leave gets its
// need, and the others share the rest equally (never less than their own needs). With
// every need within total / n, each column gets total / n.
[[nodiscard]] std::vector<int> column_widths(int total, const std::vector<int>& needs);

}  // namespace derovar
