/*
 * Turns text into 32-bit integers, doubles or ten-byte extended values, and a long double back
 * into text. Both floating-point parsers go through one scanner, which checks the grammar and
 * gives the number in two forms: a "C" spelling that parse_float hands to from_chars, and a digit
 * string with a power of ten that parse_extended hands to decimal_to_extended. Refused text leaves
 * as an Error quoting the argument as it was passed, blanks included. The locale supplies the
 * decimal separator and nothing else.
 */
#include "core/base/number_text.h"

#include "core/base/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace derovar {

namespace {
// ASCII digits only: QChar::isDigit would also accept digits of other scripts, and the callers'
// subtraction of '0' and cast to char would then give wrong values.
bool is_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Gives -1 for a character that is no digit of the base, which the caller must test before adding
// it to a magnitude.
int digit_value(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Surrounding blanks only; whitespace inside a number is refused by the grammars.
QString strip(const QString& text) { return text.trimmed(); }

// Decimal exponent of the first non-zero digit of a "C" spelled number that has one
// ("0.0012e5" gives 2), saturated far beyond the range of double.
long long leading_exponent(const std::string& c) {
    const std::size_t e_pos = c.find('e');
    long long exponent = 0;
    if (e_pos != std::string::npos) {
        // Reading one past the 'e' is in range because scan_decimal refuses an exponent without
        // digits.
        const bool neg = c[e_pos + 1] == '-';
        for (std::size_t k = e_pos + 1; k < c.size(); ++k)
            if (c[k] >= '0' && c[k] <= '9') exponent = std::min(exponent * 10 + (c[k] - '0'), 1'000'000'000LL);
        if (neg) exponent = -exponent;
    }
    const std::string mantissa = c.substr(0, e_pos);
    const std::size_t point = mantissa.find('.');
    const std::size_t int_end = point == std::string::npos ? mantissa.size() : point;
    for (std::size_t k = 0; k < mantissa.size(); ++k) {
        if (mantissa[k] < '1' || mantissa[k] > '9') continue;
        // For "0.0012e5" the point is at 1 and the first non-zero digit at 4, so the place is -3
        // and the result -3 + 5 = 2. In "150" the 1 is two places left of the units, giving 2.
        const long long place =
            k < int_end ? static_cast<long long>(int_end - 1 - k) : -static_cast<long long>(k - int_end);
        return place + exponent;
    }
    return 0;
}
}  // namespace

// Blanks on both sides are accepted, but empty or blank text is an error, whereas
// parse_int32_decimal_or_hex reads empty text as 0.
std::int32_t parse_decimal_int32(const QString& text) {
    const QString t = strip(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) negative = t[i++] == QLatin1Char('-');
    if (i == t.size()) throw Error(errors::not_valid_integer(text.toStdString()));
    std::int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i])) throw Error(errors::not_valid_integer(text.toStdString()));
        magnitude = magnitude * 10 + (t[i].unicode() - u'0');
        // The bound is 2^31, one above the largest int32, so that "-2147483648" gets through.
        // Testing after each digit keeps the next multiplication by ten far inside 64 bits,
        // however long the text.
        if (magnitude > std::int64_t{2147483648}) throw Error(errors::not_valid_integer(text.toStdString()));
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The sign decides the last case: 2147483648 passes the loop and is refused here, while its
    // negative fits.
    if (value > 2147483647) throw Error(errors::not_valid_integer(text.toStdString()));
    return static_cast<std::int32_t>(value);
}

// Accepts an optional sign before either form: "$1F" gives 31 and "-0x10" gives -16. Only leading
// spaces are skipped; a trailing one is no digit and fails.
std::int32_t parse_int32_decimal_or_hex(const QString& text) {
    // Only a truly empty text counts as zero; one made of spaces runs out of characters below and
    // fails.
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
    // Catches a sign or prefix with nothing after it, such as "-", "$" or "0x".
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
    // Hex is a magnitude, not a bit pattern: "$80000000" is refused here, and "$FFFFFFFF" already
    // in the loop, instead of wrapping to a negative number.
    if (value > std::numeric_limits<std::int32_t>::max()) fail();
    return static_cast<std::int32_t>(value);
}

namespace {

// A floating-point text checked against the grammar of parse_float.
struct DecimalText {
    std::string c_spelling;       // the same number as the "C" locale spells it
    bool negative = false;        // a minus sign
    std::string digits;           // every digit of the mantissa, without the separator
    std::int64_t exponent10 = 0;  // value = digits * 10^exponent10, saturated far beyond any range
};

// With a comma as separator, "-1,50e3" gives the spelling "-1.50e3", digits "150" and exponent10 =
// 3 - 2 = 1. Digits may be missing on one side of the separator but not on both.
DecimalText scan_decimal(const QString& text, const QLocale& locale) {
    const QString t = strip(text);
    const QString separator = locale.decimalPoint();
    auto fail = [&text] { throw Error(errors::not_valid_float(text.toStdString())); };

    DecimalText d;
    std::string& c = d.c_spelling;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        d.negative = t[i] == QLatin1Char('-');
        c.push_back(static_cast<char>(t[i++].unicode()));
    }
    std::int64_t fraction_digits = 0;
    for (; i < t.size() && is_digit(t[i]); ++i) d.digits.push_back(static_cast<char>(t[i].unicode()));
    c += d.digits;
    // The separator is a string, so it is compared whole. An empty one would match anywhere and
    // put a stray point into the spelling.
    if (!separator.isEmpty() && t.mid(i, separator.size()) == separator) {
        i += separator.size();
        c.push_back('.');
        for (; i < t.size() && is_digit(t[i]); ++i, ++fraction_digits) {
            d.digits.push_back(static_cast<char>(t[i].unicode()));
            c.push_back(static_cast<char>(t[i].unicode()));
        }
    }
    if (d.digits.empty()) fail();
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c.push_back('e');
        ++i;
        bool negative_exponent = false;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negative_exponent = t[i] == QLatin1Char('-');
            c.push_back(static_cast<char>(t[i++].unicode()));
        }
        int exponent_digits = 0;
        for (; i < t.size() && is_digit(t[i]); ++i, ++exponent_digits) {
            c.push_back(static_cast<char>(t[i].unicode()));
            // Far beyond every range and every text length, so saturating changes nothing.
            exponent = std::min<std::int64_t>(exponent * 10 + (t[i].unicode() - u'0'), 1'000'000'000'000);
        }
        if (exponent_digits == 0) fail();
        if (negative_exponent) exponent = -exponent;
    }
    // Anything left over is refused, including group separators and blanks inside the number.
    if (i != t.size()) fail();
    d.exponent10 = exponent - fraction_digits;
    return d;
}

}  // namespace

double parse_float(const QString& text, const QLocale& locale) {
    const std::string c = scan_decimal(text, locale).c_spelling;

    // from_chars reads the "C" spelling whatever the process locale is. Out of range
    // means overflow or underflow, told apart by the decimal exponent of the leading
    // non-zero digit: an underflow is a valid tiny number and reads as zero, an
    // overflow has no double and is refused.
    double value = 0.0;
    const char* first = c.data();
    // from_chars accepts a leading minus but not a plus.
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, c.data() + c.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // "1e400" has leading exponent 400 and is refused; "-1e-400" has -400 and becomes a zero
        // that keeps its sign.
        if (leading_exponent(c) > 0) throw Error(errors::not_valid_float(text.toStdString()));
        return c[0] == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || end != c.data() + c.size()) throw Error(errors::not_valid_float(text.toStdString()));
    return value;
}

// The digits are rounded once, straight to the extended format, so "1e400", too large for
// parse_float, is valid here. Only a value beyond the extended range is an error.
Extended parse_extended(const QString& text, const QLocale& locale) {
    const DecimalText d = scan_decimal(text, locale);
    const std::optional<Extended> value = decimal_to_extended(d.negative, d.digits, d.exponent10);
    if (!value) throw Error(errors::not_valid_float(text.toStdString()));
    return *value;
}

QString general_float_text(long double value, const QLocale& locale) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (value == 0) return QStringLiteral("0");

    // d.dddddddddddddde±x: fifteen significant digits after rounding.
    char buf[48];
    // Precision 14 counts the digits after the point. The exponent is taken from this text because
    // rounding can raise it: 9.9999999999999999 becomes 1.00000000000000e+01.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    const std::size_t mant_begin = negative ? 1 : 0;
    const std::size_t e_pos = s.find('e');
    std::string digits;
    for (std::size_t k = mant_begin; k < e_pos; ++k)
        if (s[k] != '.') digits.push_back(s[k]);
    const int exponent = std::atoi(s.c_str() + e_pos + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const QString sep = locale.decimalPoint();
    QString out = negative ? QStringLiteral("-") : QString();
    // Plain notation covers exponents -5 to 14: 0.00001 is written out but 0.000001 becomes
    // "1E-6", and 1E15 is the first power of ten too long for fifteen digits.
    if (exponent < -5 || exponent > 14) {
        out += QChar(digits[0]);
        if (digits.size() > 1) out += sep + QString::fromLatin1(digits.substr(1));
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.00125 has digits "125" and exponent -3, so two zeros go between the separator and the
        // digits.
        out += QLatin1Char('0') + sep + QString(-exponent - 1, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else {
        const auto int_digits = static_cast<std::size_t>(exponent) + 1;
        // Trailing zeros were stripped above, so whole numbers get them back: 1200 has digits "12"
        // and four integer places, hence two zeros. For 12.5, "125" is split after two digits.
        if (digits.size() <= int_digits) {
            out += QString::fromLatin1(digits) +
                   QString(static_cast<qsizetype>(int_digits - digits.size()), QLatin1Char('0'));
        } else {
            out += QString::fromLatin1(digits.substr(0, int_digits)) + sep +
                   QString::fromLatin1(digits.substr(int_digits));
        }
    }
    return out;
}

}  // namespace derovar
