#pragma once
// Dates and times as the program stores and shows them: the OLE Automation date of
// the scene rows' time stamps, its text in the user's locale, and the elapsed time
// of the status bar.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace derovar {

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

// An elapsed time as the status bar shows it: the time of day it would be that long
// after midnight, in the locale's long time format without a zone name ("00:00:03"
// in Russian, "12:00:03 AM" in American English). Negative times count as 0; a whole day and more wraps like a clock.
QString elapsed_time_text(std::int64_t ms, const QLocale& locale);

}  // namespace derovar
