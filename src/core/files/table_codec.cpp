#include "core/files/table_codec.h"

#include "core/base/cp1251.h"
#include "core/base/date_time.h"
#include "core/base/number_text.h"

namespace derovar {

void row_to_object(RowCells& cells, r_object& record, const QLocale& locale, std::optional<double> unedited_time) {
    const auto integer = [&cells](int col) { return low16(parse_int32_decimal_or_hex(cells[col])); };
    // Pads the caller's own cell, not a copy: an empty cell becomes two spaces before its code is
    // taken. Longer cells are passed on whole.
    const auto pair = [&cells](int col) {
        QString& cell = cells[col];
        if (cell.size() < 2) cell += QString(2 - cell.size(), QLatin1Char(' '));
        return pair_code(cell);
    };
    record.time = unedited_time ? *unedited_time : parse_date_time(cells[0], locale);
    record.kind = integer(1);
    // Goes by the kind as stored, after the cut to 16 bits: a cell of 65536 counts as kind 0, so
    // x1 y1 z1 are read as integers.
    const bool first_int = first_triple_is_integer(record.kind);
    record.x1 = first_int ? integer(2) : pair(2);
    record.y1 = first_int ? integer(3) : pair(3);
    record.z1 = first_int ? integer(4) : pair(4);
    record.x2 = pair(5);
    record.y2 = pair(6);
    record.z2 = pair(7);
    record.x3 = pair(8);
    record.y3 = pair(9);
    record.z3 = size_is_integer(record.kind) ? integer(10) : pair(10);
}

QString object_cell(const r_object& record, int col, const QLocale& locale) {
    const auto as_int = [](std::int16_t v) { return QString::number(v); };
    const bool first_int = first_triple_is_integer(record.kind);
    switch (col) {
    case 0: return date_time_text(record.time, locale);
    case 1: return as_int(record.kind);
    case 2: return first_int ? as_int(record.x1) : pair_text(record.x1);
    case 3: return first_int ? as_int(record.y1) : pair_text(record.y1);
    case 4: return first_int ? as_int(record.z1) : pair_text(record.z1);
    case 5: return pair_text(record.x2);
    case 6: return pair_text(record.y2);
    case 7: return pair_text(record.z2);
    case 8: return pair_text(record.x3);
    case 9: return pair_text(record.y3);
    case 10: return size_is_integer(record.kind) ? as_int(record.z3) : pair_text(record.z3);
    default: return {};
    }
}

RowCells object_to_row(const r_object& record, const QLocale& locale) {
    RowCells cells;
    for (int c = 0; c < kTableColumns; ++c) cells[static_cast<std::size_t>(c)] = object_cell(record, c, locale);
    return cells;
}

}  // namespace derovar
