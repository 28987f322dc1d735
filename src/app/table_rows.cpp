#include "app/table_rows.h"

#include "core/base/date_time.h"

#include <algorithm>
#include <cmath>

namespace derovar {

QString TableRows::text(int col, int data_row) const {
    if (col < 0 || col >= kTableColumns) return {};
    if (data_row == 0) return titles_[static_cast<std::size_t>(col)];
    if (data_row < 1 || data_row > rows()) return {};
    const TableRow& r = row(data_row);
    if (r.cells) return (*r.cells)[static_cast<std::size_t>(col)];
    if (r.record) return object_cell(*r.record, col, QLocale());
    return {};
}

QString TableRows::title(int col) const { return text(col, 0); }

TableRow TableRow::with_cell(int col, const QString& text) const {
    TableRow r = *this;
    if (col < 0 || col >= kTableColumns) return r;
    RowCells texts;
    if (cells)
        texts = *cells;
    else if (record)
        texts = object_to_row(*record, QLocale());
    texts[static_cast<std::size_t>(col)] = text;
    r.cells = std::make_shared<const RowCells>(std::move(texts));
    if (col == 0) r.stamp_stored = false;
    return r;
}

void TableRows::write(int col, int data_row, const QString& text) {
    if (col < 0 || col >= kTableColumns) return;
    if (data_row == 0) {
        titles_[static_cast<std::size_t>(col)] = text;
        if (col > 0) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    if (data_row < 1 || data_row > rows()) return;
    TableRow& r = rows_[static_cast<std::size_t>(data_row - 1)];
    r = r.with_cell(col, text);
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, data_row - 1, data_row - 1);
    } else {
        const QModelIndex at = index(data_row - 1, col - 1);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
}

std::optional<double> TableRows::stored_time(int data_row) const {
    if (data_row < 1 || data_row > rows()) return std::nullopt;
    const TableRow& r = row(data_row);
    if (!r.stamp_stored || !r.record) return std::nullopt;
    return r.record->time;
}

void TableRows::swap_rows(int first_data_row, int count, std::vector<TableRow>& other) {
    const int first = std::clamp(first_data_row - 1, 0, rows());
    count = std::clamp(count, 0, rows() - first);
    const auto at = rows_.begin() + first;
    const auto n = static_cast<int>(other.size());
    if (first == 0 && count == rows() && n != count) {
        // The whole table for one of another length, as a load replaces it: no row is
        // copied. (Rows replaced by as many keep the view's place and open editor.)
        beginResetModel();
        rows_.swap(other);
        endResetModel();
        return;
    }
    if (n == count) {
        std::swap_ranges(at, at + count, other.begin());
        if (count > 0) {
            emit dataChanged(index(first, 0), index(first + count - 1, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, first, first + count - 1);
        }
        return;
    }
    std::vector<TableRow> removed(std::make_move_iterator(at), std::make_move_iterator(at + count));
    if (count > 0) {
        beginRemoveRows({}, first, first + count - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
        endRemoveRows();
    }
    if (n > 0) {
        beginInsertRows({}, first, first + n - 1);
        rows_.insert(rows_.begin() + first, std::make_move_iterator(other.begin()),
                     std::make_move_iterator(other.end()));
        endInsertRows();
    }
    other = std::move(removed);
}

void TableRows::move_row(int from, int to) {
    if (from == to || from < 1 || to < 1 || from > rows() || to > rows()) return;
    // Qt names the place in front of which the row goes, counted before the move.
    const int before = to > from ? to : to - 1;
    if (!beginMoveRows({}, from - 1, from - 1, {}, before)) return;
    TableRow moved = std::move(rows_[static_cast<std::size_t>(from - 1)]);
    rows_.erase(rows_.begin() + (from - 1));
    rows_.insert(rows_.begin() + (to - 1), std::move(moved));
    endMoveRows();
}

QStringList TableRows::widest_stamp_candidates() const {
    QStringList texts;
    std::optional<double> earliest, latest;
    for (const TableRow& r : rows_) {
        if (r.cells) {
            texts << (*r.cells)[0];
        } else if (r.record && std::isfinite(r.record->time)) {
            const double t = r.record->time;
            if (!earliest || t < *earliest) earliest = t;
            if (!latest || t > *latest) latest = t;
        }
    }
    const QLocale locale;
    for (const auto& t : {earliest, latest})
        if (t) texts << date_time_text(*t, locale);
    return texts;
}

int TableRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }

int TableRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTableColumns - 1; }

QVariant TableRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return text(index.column() + 1, index.row() + 1);
}

bool TableRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int col = index.column() + 1;
    const int data_row = index.row() + 1;
    const QString typed = value.toString();
    if (typed == text(col, data_row)) return true;
    if (on_edit)
        on_edit(col, data_row, typed);
    else
        write(col, data_row, typed);
    return true;
}

QVariant TableRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) return title(section + 1);
    return text(0, section + 1);
}

Qt::ItemFlags TableRows::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace derovar
