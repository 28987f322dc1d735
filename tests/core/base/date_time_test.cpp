/*
 * Holds the conversions between OLE day numbers, Qt dates and locale text to fixed values and to
 * each other. A day number counts from 1899-12-30 and its fraction gives the time of day; the
 * checks go from number to QDateTime to text and back through the parser. Results are compared by
 * exact double equality, so a fraction must come out as the same double as whole seconds over
 * 86400. Refused texts and elapsed times have their own cases.
 */
#include "core/base/date_time.h"

#include "support/cases.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace derovar;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// 2024-03-05 is day 45356 after 1899-12-30.
constexpr double kMarch5 = 45356.0;
const QString kStamp = QStringLiteral("05.03.2024 14:07:09");
// 14:07:09 is 50829 seconds, about 0.5883 of a day; the divisor is a double because integer
// division would give 0.
const double kStampValue = kMarch5 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

}  // namespace

TEST(OleDate, KnownValues) {
    const struct {
        double value;
        QDate date;
        QTime time;
    } cases[] = {
        {0.0, {1899, 12, 30}, {0, 0}},        {1.5, {1899, 12, 31}, {12, 0}},          {-1.25, {1899, 12, 29}, {6, 0}},
        {kMarch5, {2024, 3, 5}, {0, 0}},      {kStampValue, {2024, 3, 5}, {14, 7, 9}}, {-693593.0, {1, 1, 1}, {0, 0}},
        {2958465.5, {9999, 12, 31}, {12, 0}},
    };
    // The whole part is cut toward zero and the size of the fraction counts forward from midnight,
    // below zero too: -1.25 is day -1, 1899-12-29, at 0.25 of a day, 06:00, and not 18:00 on the
    // day before.
    for (const auto& c : cases) {
        const QDateTime dt = from_ole_date(c.value);
        EXPECT_EQ(dt.date(), c.date) << c.value;
        EXPECT_EQ(dt.time(), c.time) << c.value;
        EXPECT_EQ(ole_date(c.date, c.time), c.value) << c.value;
    }
    // Just before midnight rounds to the next day, not to a time of 24:00.
    const QDateTime late = from_ole_date(kMarch5 + 0.99999999999);
    EXPECT_EQ(late.date(), QDate(2024, 3, 6));
    EXPECT_EQ(late.time(), QTime(0, 0));
}

TEST(OleDate, ValuesNoDateCanShowAreInvalidAndShowNoText) {
    // -693594 and 2958466 lie one day outside the years 1 to 9999 that the table above still
    // accepts; 1e300 is far too large for an integer day count.
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, -693594.0, 2958466.0}) {
        EXPECT_FALSE(from_ole_date(v).isValid()) << v;
        EXPECT_TRUE(date_time_text(v, kRussian).isEmpty()) << v;
    }
}

TEST(DateTimeText, RussianFormIsShortDateAndLongTimeWithoutZone) {
    EXPECT_EQ(date_time_text(kStampValue, kRussian), kStamp);
    EXPECT_EQ(date_time_text(kMarch5, kRussian), QStringLiteral("05.03.2024"));
    EXPECT_EQ(parse_date_time(kStamp, kRussian), kStampValue);
    EXPECT_EQ(parse_date_time(QStringLiteral("05.03.2024"), kRussian), kMarch5);
}

TEST(DateTimeText, EnglishFormKeepsTheCenturyAndTheHalfOfTheDay) {
    const QString text = date_time_text(kStampValue, kEnglish);
    // Only the two ends are compared, since the space before PM can be a plain or a narrow
    // no-break one, depending on the locale data.
    EXPECT_TRUE(text.startsWith(QStringLiteral("3/5/2024 2:07:09"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    EXPECT_EQ(date_time_text(kMarch5, kEnglish), QStringLiteral("3/5/2024"));
}

class DateTimeRoundTrip : public testing::TestWithParam<QLocale> {};

TEST_P(DateTimeRoundTrip, TextReadsBackToTheSameValue) {
    const QLocale& locale = GetParam();
    // The values include both ends of the range, the seconds just after and just before midnight
    // (1/86400 and 86399/86400), and a negative day with a fraction.
    for (const double v : {kStampValue, kMarch5, kMarch5 + 0.5, kMarch5 + (86399.0 / 86400.0), 1.0 / 86400.0, 0.0,
                           -1.25, -693593.0, 2958465.0 + (86399.0 / 86400.0), 36525.0 + (3723.0 / 86400.0)}) {
        const QString text = date_time_text(v, locale);
        EXPECT_EQ(parse_date_time(text, locale), v) << text.toStdString();
        // Midnight shows the date alone.
        EXPECT_EQ(text == locale.toString(from_ole_date(v).date(), short_date_format(locale)),
                  std::fmod(std::fabs(v), 1.0) == 0.0)
            << text.toStdString();
    }
    // Milliseconds are not shown, so the text keeps whole seconds.
    const double with_ms = kStampValue + 0.4 / 86400.0;
    EXPECT_EQ(parse_date_time(date_time_text(with_ms, locale), locale), kStampValue);
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTimeRoundTrip, testing::Values(kRussian, kEnglish, QLocale::c()),
                         [](const testing::TestParamInfo<QLocale>& info) {
                             return info.param.name().replace(QLatin1Char('_'), QString()).toStdString();
                         });

TEST(DateTimeText, UnreadableTextsAreNamedInTheError) {
    for (const char* text : {"", "abc", "32.01.2024", "05.03.2024 25:00:00", "05.03.2024 14:07", "05.03.2024x"}) {
        EXPECT_EQ(error_text([&] { parse_date_time(QString::fromUtf8(text), kRussian); }, "(nothing thrown)"),
                  std::string("'") + text + "' is not a valid date and time");
    }
}

TEST(ElapsedTimeText, IsATimeOfDayInTheLocalesLongFormat) {
    // Milliseconds are cut, not rounded: 3723999 ms is 01:02:03.999 and shows 01:02:03. A negative
    // span shows as zero, and 25 hours wraps to 01:00:00 because the result is a time of day.
    EXPECT_EQ(elapsed_time_text(3200, kRussian), QStringLiteral("00:00:03"));
    EXPECT_EQ(elapsed_time_text(3200, kEnglish), QStringLiteral("12:00:03 AM"));
    EXPECT_EQ(elapsed_time_text((1 * 3600 + 2 * 60 + 3) * 1000 + 999, kRussian), QStringLiteral("01:02:03"));
    EXPECT_EQ(elapsed_time_text(-5, kRussian), QStringLiteral("00:00:00"));
    EXPECT_EQ(elapsed_time_text(std::int64_t{25} * 3600 * 1000, kRussian), QStringLiteral("01:00:00"));
}
