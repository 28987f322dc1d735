#pragma once
// The rows of the object table, as the model behind its grid. A row shown from a
// scene record keeps only that record and makes its texts when they are asked for
// (the grid asks for the rows in sight), so a table of a million rows costs the
// records, not a million times eleven texts. A row gets texts of its own once one
// of its cells is written.
//
// Columns 1 to 10 of the table are the model's columns 0 to 9; the time stamps of
// column 0 are the vertical header, the titles the horizontal one. Data row r of the
// table is the model's row r - 1.

#include "core/files/table_codec.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace derovar {

struct TableRow {
    // The record the row shows while it has no texts of its own.
    std::optional<r_object> record;
    // The row's own texts, once a cell was written; shared between copies (the undo
    // history keeps rows) and replaced, never changed, by a write.
    std::shared_ptr<const RowCells> cells;
    // The time stamp cell still shows record->time unchanged: a make keeps that
    // value bit for bit rather than reading the text, which shows it to the second.
    bool stamp_stored = false;

    static TableRow of_record(const r_object& record) { return {record, nullptr, true}; }
    // The row with one cell's text replaced (a replaced time stamp is no longer stored).
    [[nodiscard]] TableRow with_cell(int col, const QString& text) const;
};

class TableRows : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A cell as the table addresses it: col 0..10, data row 1..rows(). Outside the
    // rows it is empty.
    [[nodiscard]] QString text(int col, int data_row) const;
    // Writes a cell of a data row, or a title (data row 0), at once.
    void write(int col, int data_row, const QString& text);
    [[nodiscard]] QString title(int col) const;

    [[nodiscard]] int rows() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const TableRow& row(int data_row) const { return rows_[static_cast<std::size_t>(data_row - 1)]; }
    [[nodiscard]] const std::vector<TableRow>& all_rows() const { return rows_; }
    // The stored time a data row's stamp cell still shows unchanged, if any.
    [[nodiscard]] std::optional<double> stored_time(int data_row) const;

    // Puts `other` in place of the `count` data rows from `first_data_row` on, and
    // the rows it replaces into `other`: done twice, it changes nothing. The one way
    // rows are added, removed and replaced, so every change can be undone.
    void swap_rows(int first_data_row, int count, std::vector<TableRow>& other);
    void move_row(int from, int to);  // data rows

    // Called for an edit typed into the grid, instead of writing it: the table turns
    // it into a change that can be undone. Without it the edit is written.
    std::function<void(int col, int data_row, const QString& text)> on_edit;

    // The time stamps whose widths bound what the fixed column needs: every text of
    // the rows' own, and of the rows shown from records the earliest and latest stamp.
    [[nodiscard]] QStringList widest_stamp_candidates() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TableRow> rows_;
    RowCells titles_;
};

}  // namespace derovar
