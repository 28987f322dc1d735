#pragma once
// Numbers typed by the user or kept in text files, read and written the way the
// program always has: the locale gives the decimal separator, surrounding blanks are
// ignored, anything else that is not a number is refused with the standard text.

#include "core/base/extended_float.h"

#include <QLocale>
#include <QString>

#include <cstdint>

namespace derovar {

// A decimal integer from -2147483648 to 2147483647: blanks around it, an optional
// sign, decimal digits. Throws Error("'<text>' is not a valid integer value").
std::int32_t parse_decimal_int32(const QString& text);

// An integer as a table cell holds it: leading spaces, an optional sign, then
// decimal digits, or hexadecimal digits after "$" or "0x". Nothing may follow the
// digits. An empty text is 0. The value must lie in the signed 32-bit range.
// Throws Error("'<text>' is not a valid integer value") otherwise.
std::int32_t parse_int32_decimal_or_hex(const QString& text);

// [sign] digits [separator digits] [(E|e) [sign] digits], with at least one digit
// before the exponent; the separator is the locale's decimal point. A number beyond
// the range of double is refused too. Throws Error("'<text>' is not a valid floating
// point value").
double parse_float(const QString& text, const QLocale& locale);

// The same text as the 80-bit extended value nearest to it (ties to even), as the
// profile file stores a perspective factor; the text's every digit counts. Numbers
// below the extended range read as zero, those beyond it are refused.
Extended parse_extended(const QString& text, const QLocale& locale);

// The general format with up to 15 significant digits: fixed notation when the
// decimal exponent lies in -5..14 (0.5, -2.25, 123456789012345), otherwise
// scientific without a plus sign or leading zeros in the exponent (1E300, 1.5E-7);
// trailing zeros dropped. Infinities and NaNs read "INF", "-INF", "NAN". Takes the
// extended range too (1E4000).
QString general_float_text(long double value, const QLocale& locale);

}  // namespace derovar
