/*
 * Converts between Qt dates, OLE day numbers and locale text. Writing and parsing share the same
 * rewritten locale formats, so a change to the rewriting affects both and must keep them in step.
 * A number out of range becomes an invalid QDateTime, which the text functions turn into an empty
 * string, whereas unreadable text makes the parser throw.
 */
#include "core/base/date_time.h"

#include "core/base/errors.h"

#include <algorithm>
#include <cmath>

namespace derovar {

namespace {
constexpr std::int64_t kMsPerDay = 86'400'000;
const QDate kOleEpoch(1899, 12, 30);

// Days from the epoch to 0001-01-01 and to 9999-12-31.
constexpr double kFirstOleDay = -693593.0;
constexpr double kLastOleDay = 2958465.0;

// Rewrites a Qt date or time format outside its quoted literals: a two-digit year
// becomes four digits, and time zone fields are dropped.
QString rewrite_format(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // A doubled quote, which stands for a literal one, flips the state twice and so leaves
            // it as it was.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || (c != u'y' && c != u't')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == c) ++j;
        // The run is judged by its length: "yy" becomes "yyyy", other runs of y stay, and a run of
        // t adds nothing. So "dd.MM.yy" becomes "dd.MM.yyyy".
        if (c == u'y') out += j - i == 2 ? QStringLiteral("yyyy") : format.mid(i, j - i);
        i = j;
    }
    // A dropped zone field leaves its space behind: "HH:mm:ss t" is "HH:mm:ss " until trimmed
    // here.
    out = out.trimmed();
    while (out.contains(QStringLiteral("  "))) out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

[[noreturn]] void bad_date_time(const QString& text) { throw Error(errors::not_valid_datetime(text.toStdString())); }

}  // namespace

double ole_date(const QDate& date, const QTime& time) {
    const auto days = static_cast<double>(date.toJulianDay() - kOleEpoch.toJulianDay());
    const double fraction = static_cast<double>(time.isValid() ? time.msecsSinceStartOfDay() : 0) / kMsPerDay;
    // The fraction always moves the value away from zero: 18:00 on 1899-12-28 is day -2, stored as
    // -2.75.
    return days < 0 ? days - fraction : days + fraction;
}

double ole_date(const QDateTime& date_time) { return ole_date(date_time.date(), date_time.time()); }

QDateTime from_ole_date(double value) {
    // The bounds reach almost a day beyond the first and last midnights because of the fraction:
    // -693593.75 is still 18:00 on the first day. The test also keeps the cast to an integer below
    // within range.
    if (!std::isfinite(value) || value <= kFirstOleDay - 1.0 || value >= kLastOleDay + 1.0) return {};
    // Truncation, not floor, undoes ole_date: -2.75 splits into day -2 and 0.75 of a day, where
    // floor would give day -3.
    const double whole = std::trunc(value);
    auto days = static_cast<std::int64_t>(whole);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * kMsPerDay));
    if (ms >= kMsPerDay) {  // 23:59:59.9995 and later round up to the next midnight
        ms = 0;
        ++days;
    }
    return {kOleEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC};
}

QString short_date_format(const QLocale& locale) { return rewrite_format(locale.dateFormat(QLocale::ShortFormat)); }

QString long_time_format(const QLocale& locale) { return rewrite_format(locale.timeFormat(QLocale::LongFormat)); }

QString date_time_text(const QDateTime& date_time, const QLocale& locale) {
    if (!date_time.isValid()) return {};
    QString text = locale.toString(date_time.date(), short_date_format(locale));
    if (date_time.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + locale.toString(date_time.time(), long_time_format(locale));
    return text;
}

QString date_time_text(double ole, const QLocale& locale) { return date_time_text(from_ole_date(ole), locale); }

double parse_date_time(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty()) bad_date_time(text);
    const QString date_format = short_date_format(locale);
    const QString time_format = long_time_format(locale);
    // Tried on the whole text first, since a date alone has no time part to split off.
    const QDate whole_day = locale.toDate(t, date_format);
    if (whole_day.isValid()) return ole_date(whole_day, QTime(0, 0));
    // The date format itself may hold spaces, so every space is tried as the border
    // between the date and the time.
    for (qsizetype i = t.indexOf(QLatin1Char(' ')); i > 0; i = t.indexOf(QLatin1Char(' '), i + 1)) {
        // With the format "d M yyyy", the text "1 2 2024 10:00:00" fails at its first two spaces
        // and splits at the third. Spaces inside the time do no harm, as all that follows the
        // border goes to the time.
        const QDate date = locale.toDate(t.left(i), date_format);
        if (!date.isValid()) continue;
        const QTime time = locale.toTime(t.mid(i + 1), time_format);
        if (time.isValid()) return ole_date(date, time);
    }
    bad_date_time(text);
}

QString elapsed_time_text(std::int64_t ms, const QLocale& locale) {
    // The remainder is below one day, so it fits an int and is a valid time: 90,000,000 ms leaves
    // 3,600,000, one hour after midnight.
    const auto of_day = static_cast<int>(std::max<std::int64_t>(ms, 0) % kMsPerDay);
    return locale.toString(QTime::fromMSecsSinceStartOfDay(of_day), long_time_format(locale));
}

}  // namespace derovar
