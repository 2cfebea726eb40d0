#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

namespace sys {

// 10 to the power `digits` (0 to 18): the scale of a decimal with that many digits.
std::int64_t powerOfTen(int digits);
// `units` counted with `from` decimal digits, counted with `to`: rounded half away from
// zero when digits go, nullopt when the result does not fit 64 bits.
std::optional<std::int64_t> rescale(std::int64_t units, int from, int to);

// The process-wide regional formats. Brazilian Portuguese is the program's region
// whatever the machine's locale, since every screen is Portuguese.
class Formats {
public:
    static Formats& instance();

    // Sets the decimal separator and short date format and makes pt_BR the default locale.
    void apply(QChar decimalSeparator, const QString& shortDateFormat);

    QChar decimalSeparator() const { return decimalSeparator_; }
    QChar thousandSeparator() const { return thousandSeparator_; }
    const QString& shortDateFormat() const { return shortDateFormat_; }  // Qt pattern, "dd/MM/yyyy"
    const QLocale& locale() const { return locale_; }

    QString longTime(const QTime& time) const;   // "14:05:09"
    QString shortDate(const QDate& date) const;  // "05/03/2010"
    QString dateTime(const QDateTime& value) const;  // "05/03/2010 14:05:09"
    QString longDate(const QDate& date) const;   // "sexta-feira, 05 de março de 2010"

    // Number text with the decimal separator ("1234,5"); `digits` decimals for scaled units.
    QString decimal(std::int64_t units, int digits) const;
    QString decimal(double value) const;
    // Money text "R$ 1.234,50": thousands separated, two decimals, rounded half away from zero.
    QString money(std::int64_t units, int digits) const;
    // A count of cents as money writes it, without sign or currency: "1.234,50". Wide
    // enough for any sum of 64-bit amounts.
    QString moneyAmount(unsigned __int128 cents) const;
    // The same texts of decimal(units, digits) and money appended as Latin-1 bytes, for
    // writers of bytes that make many of them.
    void appendDecimal(QByteArray& latin1, std::int64_t units, int digits) const;
    void appendMoney(QByteArray& latin1, std::int64_t units, int digits) const;

    std::optional<QDate> parseDate(const QString& text) const;  // short date format, 2 or 4 digit year
    // Parses "1.234,50", "1234,5" or "12.345.678" (and a leading sign) into units of
    // `digits` decimals. A thousands separator stands only between complete groups of
    // three digits before the decimal separator: "1.5" and "1.23,4" are no numbers.
    std::optional<std::int64_t> parseDecimal(const QString& text, int digits) const;
    // The same texts as a double, and an exponent after them ("1,5e-20").
    std::optional<double> parseReal(const QString& text) const;

private:
    // A number's text taken apart: digits only, thousands separators gone.
    struct Number {
        bool negative = false;
        QString whole;
        QString fraction;
    };
    std::optional<Number> parseNumber(const QString& text) const;

    Formats();
    QLocale locale_;
    QChar decimalSeparator_;
    QChar thousandSeparator_;
    QString shortDateFormat_;
};

inline Formats& formats() { return Formats::instance(); }

} // namespace sys
