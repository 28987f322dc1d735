#include "core/files/table_codec.h"

#include "core/base/cp1251.h"
#include "core/base/errors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace derovar {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
const QDate kOleEpoch(1899, 12, 30);

// Days from the epoch to 0001-01-01 and to 9999-12-31.
constexpr double kFirstOleDay = -693593.0;
constexpr double kLastOleDay = 2958465.0;

int digit_value(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Rewrites a Qt date or time format outside its quoted literals: a two-digit year
// becomes four digits, and time zone fields are dropped.
QString rewrite_format(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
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
        if (c == u'y') out += j - i == 2 ? QStringLiteral("yyyy") : format.mid(i, j - i);
        i = j;
    }
    out = out.trimmed();
    while (out.contains(QStringLiteral("  "))) out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

[[noreturn]] void bad_date_time(const QString& text) {
    throw Error(errors::not_valid_datetime(text.toStdString()));
}

}  // namespace

std::int32_t parse_integer(const QString& text) {
    if (text.isEmpty()) return 0;
    const auto fail = [&text] { throw Error(errors::not_valid_integer(text.toStdString())); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n) fail();
    // The magnitude is bounded by 2^31 while it is read, so it never overflows.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const int d = digit_value(text[i], base);
        if (d < 0) fail();
        magnitude = magnitude * base + d;
        if (magnitude > kLimit) fail();
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) fail();
    return static_cast<std::int32_t>(value);
}

double ole_date(const QDate& date, const QTime& time) {
    const auto days = static_cast<double>(date.toJulianDay() - kOleEpoch.toJulianDay());
    const double fraction = static_cast<double>(time.isValid() ? time.msecsSinceStartOfDay() : 0) / kMsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

double ole_date(const QDateTime& date_time) {
    return ole_date(date_time.date(), date_time.time());
}

QDateTime from_ole_date(double value) {
    if (!std::isfinite(value) || value <= kFirstOleDay - 1.0 || value >= kLastOleDay + 1.0) return {};
    const double whole = std::trunc(value);
    auto days = static_cast<std::int64_t>(whole);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * kMsPerDay));
    if (ms >= kMsPerDay) {  // 23:59:59.9995 and later round up to the next midnight
        ms = 0;
        ++days;
    }
    return {kOleEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC};
}

QString short_date_format(const QLocale& locale) {
    return rewrite_format(locale.dateFormat(QLocale::ShortFormat));
}

QString long_time_format(const QLocale& locale) {
    return rewrite_format(locale.timeFormat(QLocale::LongFormat));
}

QString date_time_text(const QDateTime& date_time, const QLocale& locale) {
    if (!date_time.isValid()) return {};
    QString text = locale.toString(date_time.date(), short_date_format(locale));
    if (date_time.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + locale.toString(date_time.time(), long_time_format(locale));
    return text;
}

QString date_time_text(double ole, const QLocale& locale) {
    return date_time_text(from_ole_date(ole), locale);
}

double parse_date_time(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty()) bad_date_time(text);
    const QString date_format = short_date_format(locale);
    const QString time_format = long_time_format(locale);
    const QDate whole_day = locale.toDate(t, date_format);
    if (whole_day.isValid()) return ole_date(whole_day, QTime(0, 0));
    // The date format itself may hold spaces, so every space is tried as the border
    // between the date and the time.
    for (qsizetype i = t.indexOf(QLatin1Char(' ')); i > 0; i = t.indexOf(QLatin1Char(' '), i + 1)) {
        const QDate date = locale.toDate(t.left(i), date_format);
        if (!date.isValid()) continue;
        const QTime time = locale.toTime(t.mid(i + 1), time_format);
        if (time.isValid()) return ole_date(date, time);
    }
    bad_date_time(text);
}

void row_to_object(RowCells& cells, r_object& record, const QLocale& locale) {
    const auto integer = [&cells](int col) { return low16(parse_integer(cells[col])); };
    const auto pair = [&cells](int col) {
        QString& cell = cells[col];
        if (cell.size() < 2) cell += QString(2 - cell.size(), QLatin1Char(' '));
        return pair_code(cell);
    };
    record.time = parse_date_time(cells[0], locale);
    record.kind = integer(1);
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

RowCells object_to_row(const r_object& record, const QLocale& locale) {
    const auto as_int = [](std::int16_t v) { return QString::number(v); };
    const bool first_int = first_triple_is_integer(record.kind);
    const auto first = [&](std::int16_t v) { return first_int ? as_int(v) : pair_text(v); };
    return {date_time_text(record.time, locale),
            as_int(record.kind),
            first(record.x1),
            first(record.y1),
            first(record.z1),
            pair_text(record.x2),
            pair_text(record.y2),
            pair_text(record.z2),
            pair_text(record.x3),
            pair_text(record.y3),
            size_is_integer(record.kind) ? as_int(record.z3) : pair_text(record.z3)};
}

}  // namespace derovar
