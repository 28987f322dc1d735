#pragma once
// The changes to the object table's rows, as commands of its undo history. Each
// puts rows in place of others and keeps those it replaced, so that undoing and
// redoing it are the same exchange; the scene's file name goes with the rows a
// load replaces.

#include "app/table_rows.h"

#include <QUndoCommand>

#include <functional>
#include <vector>

namespace derovar {

class RowsChange : public QUndoCommand {
public:
    // Puts `rows` in place of the `count` data rows from data row `first` on; with
    // `file`, also puts `other_file` in its place. `changed` runs after every
    // exchange (the window shows the new state).
    RowsChange(TableRows& table, int first, int count, std::vector<TableRow> rows, const QString& text,
               std::function<void()> changed, QString* file = nullptr, QString other_file = {});
    void redo() override { exchange(); }
    void undo() override { exchange(); }

private:
    void exchange();

    TableRows& table_;
    int first_;
    int count_;
    std::vector<TableRow> other_;
    std::function<void()> changed_;
    QString* file_;
    QString other_file_;
};

// A row dragged to another place by its fixed cell.
class RowMove : public QUndoCommand {
public:
    RowMove(TableRows& table, int from, int to, std::function<void(int row)> changed);
    void redo() override;
    void undo() override;

private:
    TableRows& table_;
    int from_;
    int to_;
    std::function<void(int row)> changed_;
};

}  // namespace derovar
