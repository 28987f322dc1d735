#include "app/table_changes.h"

#include <utility>

namespace derovar {

RowsChange::RowsChange(TableRows& table, int first, int count, std::vector<TableRow> rows, const QString& text,
                       std::function<void()> changed, QString* file, QString other_file)
    : QUndoCommand(text),
      table_(table),
      first_(first),
      count_(count),
      other_(std::move(rows)),
      changed_(std::move(changed)),
      file_(file),
      other_file_(std::move(other_file)) {}

void RowsChange::exchange() {
    const auto now_in_place = static_cast<int>(other_.size());
    table_.swap_rows(first_, count_, other_);
    count_ = now_in_place;
    if (file_ != nullptr) std::swap(*file_, other_file_);
    if (changed_) changed_();
}

RowMove::RowMove(TableRows& table, int from, int to, std::function<void(int row)> changed)
    : QUndoCommand(QStringLiteral("перенос строки")),
      table_(table),
      from_(from),
      to_(to),
      changed_(std::move(changed)) {}

void RowMove::redo() {
    table_.move_row(from_, to_);
    if (changed_) changed_(to_);
}

void RowMove::undo() {
    table_.move_row(to_, from_);
    if (changed_) changed_(from_);
}

}  // namespace derovar
