/*
 * Turns numbers, money and dates into text and back. Exact amounts are integers that count units
 * of the last decimal: 1234 with 2 digits is 12,34. Separators and the short date format sit in
 * one shared Formats object, and apply() changes them for later calls. Output is built by
 * writeGrouped from the end of a buffer leftwards; input passes through parseNumber, which splits
 * it for parseDecimal and parseReal. rescale converts between numbers of decimals for both
 * directions.
 */
#include "sys/Formats.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sys {

// Valid up to 18 digits; 10 to the 19th no longer fits in 64 signed bits.
std::int64_t powerOfTen(int digits)
{
    std::int64_t p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

std::optional<std::int64_t> rescale(std::int64_t units, int from, int to)
{
    if (to >= from) {
        const std::int64_t factor = powerOfTen(to - from);
        // Checked by division before multiplying, because signed overflow is undefined. From 2 to
        // 4 digits the factor is 100, and units beyond the 64-bit limit divided by 100 give
        // nullopt.
        if (units > std::numeric_limits<std::int64_t>::max() / factor
            || units < std::numeric_limits<std::int64_t>::min() / factor)
            return std::nullopt;
        return units * factor;
    }
    const std::int64_t divisor = powerOfTen(from - to);
    const std::int64_t quotient = units / divisor;
    const std::int64_t remainder = units % divisor;
    // Division cuts toward zero, so halves are moved away from zero here: 125 from 2 digits to 1
    // gives quotient 12, remainder 5 and so 13; -125 gives -13.
    if (std::llabs(remainder) * 2 >= divisor)
        return quotient + (units < 0 ? -1 : 1);
    return quotient;
}

namespace {

// Writes `whole` leftwards from `end`, `separator` (when not 0) between groups of
// three digits; returns where the text begins. For QString's and for Latin-1 bytes.
template <typename Char, typename Unsigned>
Char* writeGrouped(Unsigned whole, Char separator, Char* end)
{
    // The test for the end comes after the digit, so 0 still writes "0". A separator is written
    // only when another digit follows: 123456 becomes 123.456 with none in front.
    for (int written = 0;; ++written) {
        if (separator && written > 0 && written % 3 == 0)
            *--end = separator;
        *--end = Char(u'0' + int(whole % 10));
        whole /= 10;
        if (whole == 0)
            return end;
    }
}

// "1.234,50" of a count of cents, written leftwards from `end`; returns where it begins.
// At most 37 whole digits, 12 thousands separators, the decimal separator and two decimals.
constexpr int AmountLength = 52;
template <typename Char>
Char* writeAmount(unsigned __int128 cents, Char decimalSeparator, Char thousandSeparator, Char* end)
{
    // `end` is one past the last character. For 123450 cents, 0 and 5 go in from the right, then
    // the separator, then 1.234 ends just before it.
    end[-1] = Char(u'0' + int(cents % 10));
    end[-2] = Char(u'0' + int(cents / 10 % 10));
    end[-3] = decimalSeparator;
    // 128-bit division is slow: whole parts that fit 64 bits are written in 64 bits.
    const unsigned __int128 whole = cents / 100;
    return whole <= std::numeric_limits<std::uint64_t>::max()
               ? writeGrouped(std::uint64_t(whole), thousandSeparator, end - 3)
               : writeGrouped(whole, thousandSeparator, end - 3);
}

// The digits of `value`, at least `width` of them (zeros in front).
void appendDigits(QByteArray& out, std::uint64_t value, int width = 1)
{
    // Twenty characters hold the largest unsigned 64-bit value; the null separator turns grouping
    // off.
    char digits[20];
    char* const end = digits + sizeof digits;
    const char* const begin = writeGrouped(value, '\0', end);
    for (qsizetype missing = width - (end - begin); missing > 0; --missing)
        out += '0';
    out.append(begin, end - begin);
}

} // namespace

Formats& Formats::instance()
{
    static Formats formats;
    return formats;
}

Formats::Formats()
    : locale_(QLocale::Portuguese, QLocale::Brazil), decimalSeparator_(QLatin1Char(',')),
      thousandSeparator_(QLatin1Char('.')), shortDateFormat_(QStringLiteral("dd/MM/yyyy"))
{
}

void Formats::apply(QChar decimalSeparator, const QString& shortDateFormat)
{
    // Sets the default for QLocale objects made later in the whole program.
    QLocale::setDefault(locale_);
    decimalSeparator_ = decimalSeparator;
    // The two separators must differ, or parseNumber could not tell a group from the fraction.
    thousandSeparator_ = decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    shortDateFormat_ = shortDateFormat;
}

QString Formats::longTime(const QTime& time) const
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString Formats::shortDate(const QDate& date) const
{
    return date.toString(shortDateFormat_);
}

QString Formats::dateTime(const QDateTime& value) const
{
    return shortDate(value.date()) + QLatin1Char(' ') + longTime(value.time());
}

QString Formats::longDate(const QDate& date) const
{
    // The quotes keep "de" as text; bare, its d would be read as the day.
    return locale_.toString(date, QStringLiteral("dddd, dd 'de' MMMM 'de' yyyy"));
}

QString Formats::decimal(std::int64_t units, int digits) const
{
    QByteArray text;
    appendDecimal(text, units, digits);
    return QString::fromLatin1(text);
}

void Formats::appendDecimal(QByteArray& latin1, std::int64_t units, int digits) const
{
    const bool negative = units < 0;
    // Negated as unsigned, because the magnitude of the lowest 64-bit value does not fit the
    // signed type.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(units) : std::uint64_t(units);
    const std::uint64_t divisor = std::uint64_t(powerOfTen(digits));
    if (negative)
        latin1 += '-';
    // The sign is written apart since the whole part may be 0: -5 with 2 digits gives 0 and 5,
    // padded to -0,05.
    appendDigits(latin1, magnitude / divisor);
    if (digits > 0) {
        latin1 += decimalSeparator_.toLatin1();
        appendDigits(latin1, magnitude % divisor, digits);
    }
}

QString Formats::decimal(double value) const
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0,3. Very large or small
    // values get an exponent, which parseReal accepts.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), decimalSeparator_);
    return text;
}

QString Formats::money(std::int64_t units, int digits) const
{
    QByteArray text;
    appendMoney(text, units, digits);
    return QString::fromLatin1(text);
}

void Formats::appendMoney(QByteArray& latin1, std::int64_t units, int digits) const
{
    // More than two decimals are rounded: 12345 with 3 digits becomes 1235 cents, R$ 12,35.
    const std::optional<std::int64_t> inCents = rescale(units, digits, 2);
    if (!inCents) {
        appendDecimal(latin1, units, digits);  // beyond what cents can count: the plain number
        return;
    }
    const std::int64_t cents = *inCents;
    // Taken after rounding, so -4 with 3 digits is 0 cents and shows no minus.
    const bool negative = cents < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
    latin1 += negative ? "-R$ " : "R$ ";
    std::array<char, AmountLength> text;
    char* const end = text.data() + text.size();
    const char* const begin = writeAmount(magnitude, decimalSeparator_.toLatin1(), thousandSeparator_.toLatin1(), end);
    latin1.append(begin, end - begin);
}

QString Formats::moneyAmount(unsigned __int128 cents) const
{
    std::array<char16_t, AmountLength> text;
    char16_t* const end = text.data() + text.size();
    const char16_t* const begin = writeAmount(cents, decimalSeparator_.unicode(), thousandSeparator_.unicode(), end);
    return QString(reinterpret_cast<const QChar*>(begin), end - begin);
}

std::optional<QDate> Formats::parseDate(const QString& text) const
{
    // Day first, whatever short date format is set.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // 49 becomes 2049 and 50 becomes 1950. The length decides, so 0049 stays the year 49.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Refuses what the pattern lets through, such as 31/02/2024.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<Formats::Number> Formats::parseNumber(const QString& text) const
{
    QString t = text.trimmed();
    Number number;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        number.negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    // Cut at the first decimal separator; a second one stays in the fraction and fails the digit
    // test below.
    const qsizetype point = t.indexOf(decimalSeparator_);
    number.whole = point < 0 ? t : t.left(point);
    number.fraction = point < 0 ? QString() : t.mid(point + 1);
    // A thousands separator only between complete groups of three digits: "1.5" is
    // no 15, and no 1.5 either when "," is the decimal separator.
    const QStringList groups = number.whole.split(thousandSeparator_);
    // Without a separator there is one group and no check: 1234 passes, while 1234.567 fails on
    // its first group.
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || groups[0].isEmpty() || groups[0].size() > 3)
            return std::nullopt;
    number.whole = groups.join(QString());
    // One part may be missing, as in ",5" or "5,", but not both.
    if (number.whole.isEmpty() && number.fraction.isEmpty())
        return std::nullopt;
    for (const QString& part : {number.whole, number.fraction})
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    return number;
}

std::optional<std::int64_t> Formats::parseDecimal(const QString& text, int digits) const
{
    const std::optional<Number> number = parseNumber(text);
    // Eighteen digits fit in 64 bits and keep powerOfTen within its range; leading zeros count
    // too.
    if (!number || number->whole.size() > 18 || number->fraction.size() > 18)
        return std::nullopt;
    const std::int64_t wholeUnits = number->whole.isEmpty() ? 0 : number->whole.toLongLong();
    const std::int64_t fractionUnits = number->fraction.isEmpty() ? 0 : number->fraction.toLongLong();
    const int fractionDigits = int(number->fraction.size());
    const std::int64_t scale = powerOfTen(digits);
    // One whole is held back for the fraction, which can round up to a full one: 1,999 with 2
    // digits is 100 + 100 = 200.
    if (wholeUnits > INT64_MAX / scale - 1)
        return std::nullopt;
    const std::optional<std::int64_t> fractionInUnits = rescale(fractionUnits, fractionDigits, digits);
    if (!fractionInUnits)
        return std::nullopt;
    const std::int64_t units = wholeUnits * scale + *fractionInUnits;
    return number->negative ? -units : units;
}

std::optional<double> Formats::parseReal(const QString& text) const
{
    // The exponent decimal(double) writes for very large or small values.
    static const QRegularExpression exponent(QStringLiteral("[eE][+-]?\\d{1,3}$"));
    const QRegularExpressionMatch m = exponent.match(text.trimmed());
    // The exponent is cut off first, since parseNumber accepts digits only, and goes back on
    // below.
    const std::optional<Number> number = parseNumber(m.hasMatch() ? text.trimmed().chopped(m.capturedLength()) : text);
    if (!number)
        return std::nullopt;
    // Rebuilt with a point and no grouping: 1.234,5e3 becomes 1234.5e3.
    const QString plain = (number->negative ? QStringLiteral("-") : QString()) + (number->whole.isEmpty() ? QStringLiteral("0") : number->whole)
                        + QLatin1Char('.') + number->fraction + m.captured();
    bool ok = false;
    const double value = plain.toDouble(&ok);  // C form: "-1234.5e3"
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace sys
