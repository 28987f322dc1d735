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

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>

namespace derovar {

inline constexpr int kTableColumns = 11;
using RowCells = std::array<QString, kTableColumns>;

// --- Integers -------------------------------------------------------------------

// Integer text: leading spaces, an optional sign, then decimal digits, or hexadecimal
// digits after "$" or "0x". Nothing may follow the digits. An empty text is 0. The
// value must lie in the signed 32-bit range. Throws Error("'<text>' is not a valid
// integer value") otherwise.
std::int32_t parse_integer(const QString& text);

// The low 16 bits of a value, as a signed 16-bit number (65539 -> 3, 40000 -> -25536).
constexpr std::int16_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// --- Date and time --------------------------------------------------------------

// The OLE Automation date: whole days since 1899-12-30 00:00, the fraction being
// the time of day. Before that day the whole part counts back and the fraction still
// counts forward from midnight (-1.25 is 1899-12-29 06:00). The value carries no time
// zone: it is the wall-clock date and time. Valid dates run from year 1 to 9999.
double ole_date(const QDate& date, const QTime& time);
double ole_date(const QDateTime& date_time);  // its wall-clock date and time, to the millisecond

// The wall-clock date and time of an OLE date, to the nearest millisecond. The result
// is marked UTC only so that no zone rule can move it (a local time inside a daylight
// saving gap would otherwise be shifted). Invalid for NaN, infinities and values
// outside years 1 to 9999.
QDateTime from_ole_date(double value);

// The locale's short date format, a space and its long time format, with any time
// zone name left out and a two-digit year widened to four digits so that the year
// survives a round trip through the text.
QString short_date_format(const QLocale& locale);
QString long_time_format(const QLocale& locale);

// Date-time text: the short date, and when the time is not exactly midnight a space
// and the long time (whole seconds in the usual formats). Empty for an invalid value.
QString date_time_text(const QDateTime& date_time, const QLocale& locale);
QString date_time_text(double ole, const QLocale& locale);

// Reads date-time text in the form date_time_text writes (a date alone is midnight).
// Surrounding spaces are ignored. Throws Error("'<text>' is not a valid date and time").
double parse_date_time(const QString& text, const QLocale& locale);

// --- Rows -----------------------------------------------------------------------

// Fills `record` from the cells, field by field in column order: time, kind, x1 y1 z1,
// x2 y2 z2, x3 y3, z3. Two-character cells shorter than two characters are padded with
// spaces in `cells` (the caller shows the padding). Stops at the first cell that cannot
// be read by throwing the conversion error; the fields before it are set and the cells
// before it keep their padding. The record's padding bytes are not touched.
void row_to_object(RowCells& cells, r_object& record, const QLocale& locale);

// The cells that show `record`: its time stamp, its kind in decimal, and each
// coordinate in decimal or as the two characters of its pair code, by kind.
RowCells object_to_row(const r_object& record, const QLocale& locale);

// True when the kind reads x1 y1 z1 as integers; and when it reads z3 as an integer.
constexpr bool first_triple_is_integer(std::int16_t kind) {
    return kind == 0;
}
constexpr bool size_is_integer(std::int16_t kind) {
    return kind >= 0 && kind <= 2;
}

}  // namespace derovar
