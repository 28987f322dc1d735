#pragma once
// Tob, the object table: the working copy of the scene, one row per scene record.
//
// The grid has 11 columns and a fixed title row. Cells are addressed as (col, row)
// with row 0 the titles and column 0 the time stamps; data row r stands for record
// r - 1 of the scene list. On screen the time stamps are the vertical header (the
// fixed column, dragged to reorder rows) and the titles the horizontal header.

#include "app/app_model.h"
#include "core/files/table_codec.h"

#include <QMainWindow>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QPushButton;
class QTableWidget;

namespace derovar {

class Dialogs;

class Tob : public QMainWindow {
    Q_OBJECT
public:
    Tob(AppModel& model, Dialogs& dialogs, QWidget* main_window);

    // The grid's cells. row_count() includes the title row; reading a cell outside
    // the grid gives an empty text and writing one does nothing.
    [[nodiscard]] int row_count() const;
    void set_row_count(int rows);
    [[nodiscard]] QString cell(int col, int row) const;
    void set_cell(int col, int row, const QString& text);

    // Whether the rows differ from what they were right after the last load or save,
    // or after start when neither happened: typed work that exiting would lose.
    [[nodiscard]] bool rows_changed() const;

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
    QTableWidget* sg = nullptr;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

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
    void stamp_now(int row);
    void set_row_cells(int row, const RowCells& cells);
    [[nodiscard]] QStringList rows_text() const;
    void mark_unchanged();
    // The stored time that row's time stamp cell still shows unchanged, if any.
    [[nodiscard]] std::optional<double> stored_time(int row) const;

    AppModel& model_;
    Dialogs& dialogs_;
    QWidget* main_window_;
    QString corner_title_;
    QString last_open_name_;
    QString last_save_name_;
    QString last_import_name_;
    QString last_export_name_;
    QStringList unchanged_rows_;
};

// Widths of columns that share `total` pixels equally where their needs allow: a
// column that needs more than an equal share of what the wider ones leave gets its
// need, and the others share the rest equally (never less than their own needs). With
// every need within total / n, each column gets total / n.
[[nodiscard]] std::vector<int> column_widths(int total, const std::vector<int>& needs);

}  // namespace derovar
