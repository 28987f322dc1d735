#pragma once
// The texts of the object table and their conversion to and from scene records.
//
// A table row has 11 cells: the row's time stamp, the kind, then x1 y1 z1 x2 y2 z2
// x3 y3 z3. Coordinate cells hold either an integer or two characters of a name
// (a pair code), depending on the kind:
//   x1 y1 z1  integers for kind 0, otherwise two characters;
//   x2 .. y3  always two characters;
//   z3        an integer (the size) for kinds 0, 1 and 2, otherwise two characters.

#include "core/files/scene_file.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace derovar {

inline constexpr int kTableColumns = 11;
using RowCells = std::array<QString, kTableColumns>;

// --- Integers -------------------------------------------------------------------

// The low 16 bits of a value, as a signed 16-bit number (65539 -> 3, 40000 -> -25536).
constexpr std::int16_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// --- Rows -----------------------------------------------------------------------

// Fills `record` from the cells, field by field in column order: time, kind, x1 y1 z1,
// x2 y2 z2, x3 y3, z3. Two-character cells shorter than two characters are padded with
// spaces in `cells` (the caller shows the padding). Stops at the first cell that cannot
// be read by throwing the conversion error; the fields before it are set and the cells
// before it keep their padding. The record's padding bytes are not touched.
//
// `unedited_time` is the stored time stamp the time cell still shows unchanged: the
// record keeps it bit for bit instead of reading the cell, whose text shows it only
// to the second (and not at all for a value no date can show, which would otherwise
// stop the row). Without it the cell's text is read.
void row_to_object(RowCells& cells, r_object& record, const QLocale& locale,
                   std::optional<double> unedited_time = std::nullopt);

// The cells that show `record`: its time stamp, its kind in decimal, and each
// coordinate in decimal or as the two characters of its pair code, by kind.
RowCells object_to_row(const r_object& record, const QLocale& locale);
// One cell of object_to_row(record, locale), made alone.
QString object_cell(const r_object& record, int col, const QLocale& locale);

// What row_to_object reads back from the cells object_to_row made of `shown`, with
// its time stamp unedited: every field but the padding, exactly, since every decimal
// text and every pair code's two characters read back as they were written. A table
// of a million rows shown from records makes its list this way without a text.
constexpr void object_from_shown_row(const r_object& shown, r_object& record) {
    const std::array<std::uint8_t, 4> padding = record.padding;
    record = shown;
    record.padding = padding;
}

// True when the kind reads x1 y1 z1 as integers; and when it reads z3 as an integer.
constexpr bool first_triple_is_integer(std::int16_t kind) { return kind == kNamedPoint; }
constexpr bool size_is_integer(std::int16_t kind) { return kind == kNamedPoint || kind == kDot || kind == kLine; }

}  // namespace derovar
