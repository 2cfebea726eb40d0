/*
 * Converts between the cached cells of one data set column and the number, date and text forms
 * that callers ask for. The constructor fixes the type, byte width and decimals from the column's
 * description. Reading fetches an fb::Value from the data set by row and column index and then
 * interprets it. Writing runs the other way: SetValue passes the value through converted, texts go
 * on to parsed, and the checked result reaches the record being edited. Bulk and append calls take
 * a shorter path over the raw cache, and so must treat the edited record apart.
 */
#include "dataset/Field.h"

#include "dataset/ClientDataSet.h"
#include "fb/Query.h"
#include "sys/Exception.h"
#include "sys/Formats.h"

#include <ibase.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dataset {
namespace {

// The integer widths hold the longest value with its sign: -32768 takes 6 characters, -2147483648
// takes 11. DateTime is a Date of 10, a blank and a Time of 8, hence 19; the fraction of a second
// that timeText may add is not counted.
int displayWidthOf(FieldType type, int size)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: return size;
    case FieldType::Smallint: return 6;
    case FieldType::Integer: return 11;
    case FieldType::Largeint: return 20;
    case FieldType::BCD:
    case FieldType::FMTBcd: return 20;
    case FieldType::Float: return 15;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: return 19;
    case FieldType::Boolean: return 10;
    default: return 10;
    }
}

// Decides the path through converted and parsed: these types are kept as std::int64_t, the decimal
// ones below as fb::Decimal with the column's digits. A type must be in one group only, because
// the integer test comes first.
bool isIntegerType(FieldType type)
{
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::Largeint
        || type == FieldType::Word || type == FieldType::AutoInc;
}

bool isDecimalType(FieldType type)
{
    return type == FieldType::BCD || type == FieldType::FMTBcd || type == FieldType::Currency;
}

// Memo is left out on purpose of the tests that use this: it is read and written as text, while
// these types accept raw bytes and display as a placeholder.
bool isBinaryType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::Bytes
        || type == FieldType::VarBytes;
}

using sys::powerOfTen;

// Units of `digits` decimals, rounded half away from zero; false on overflow.
bool rescale(const fb::Decimal& value, int digits, std::int64_t& units)
{
    const std::optional<std::int64_t> rescaled = sys::rescale(value.units, value.digits, digits);
    // On failure units keeps its former value. The input arrives as a separate fb::Decimal, so a
    // caller may name the same variable as source and target, as AsUnitsAt does.
    if (rescaled)
        units = *rescaled;
    return rescaled.has_value();
}

bool roundToUnits(double value, int digits, std::int64_t& units)
{
    // std::round takes halves away from zero, so 2.5 with 0 digits gives 3 and -2.5 gives -3.
    const double scaled = std::round(value * double(powerOfTen(digits)));
    // Casting a double outside the range of std::int64_t is undefined, so the limit sits a little
    // below the largest value, about 9.22e18. Infinities and NaN fail the first test.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return false;
    units = std::int64_t(scaled);
    return true;
}

// The width is the column's size in bytes: 32768 is refused for 2 bytes and accepted for 4. Any
// other width passes, as the value is already a std::int64_t.
bool fitsWidth(std::int64_t value, int width)
{
    switch (width) {
    case 2: return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
    case 4: return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    default: return true;
    }
}

// "1234,5" (trailing zeros dropped) or "1234,50" (all decimals).
void appendDecimalText(QByteArray& latin1, std::int64_t units, int digits, bool allDecimals)
{
    // The buffer may already hold other text; only what is appended from here on may be trimmed.
    const qsizetype start = latin1.size();
    sys::formats().appendDecimal(latin1, units, digits);
    // Without decimals the zeros at the end belong to the number: trimming would turn 100 into 1.
    if (allDecimals || digits == 0)
        return;
    qsizetype end = latin1.size();
    // 123450 units of 2 digits arrive as "1234,50" and leave as "1234,5". For "1234,00" the loop
    // stops at the separator, which the next step removes too, leaving "1234".
    while (latin1.at(end - 1) == '0')
        --end;
    if (latin1.at(end - 1) == sys::formats().decimalSeparator().toLatin1())
        --end;
    latin1.truncate(std::max(end, start));
}

QString decimalText(std::int64_t units, int digits, bool allDecimals)
{
    QByteArray text;
    appendDecimalText(text, units, digits, allDecimals);
    return QString::fromLatin1(text);
}

bool appendLatin1(QByteArray& latin1, const QString& text)
{
    // The whole text is checked before anything is appended, so a refusal leaves the buffer as it
    // was. A euro sign (U+20AC) is refused, an "ã" (U+00E3) is not.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return false;
    latin1 += text.toLatin1();
    return true;
}

// "14:05:09", or "14:05:09,2503" with the server's fraction of a second when it has one.
QString timeText(const fb::Time& time)
{
    QString text = sys::formats().longTime(time.toQTime());
    const int fraction = time.units() % fb::Time::unitsPerSecond;
    if (fraction == 0)
        return text;
    // The padding keeps the leading zeros that give the digits their place: a fraction of 503
    // becomes "0503", and 2500 becomes "2500" and then "25". The loop ends because a zero fraction
    // has already returned.
    QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return text + sys::formats().decimalSeparator() + digits;
}

QString timestampText(const fb::Timestamp& value)
{
    const QString date = sys::formats().shortDate(value.date);
    // Midnight is written as the date alone, which parseDateTime reads back as midnight, so
    // nothing is lost between the two.
    return value.time.units() == 0 ? date : date + QLatin1Char(' ') + timeText(value.time);
}

// Up to four digits of a second's fraction after the seconds, as timeText writes them.
std::optional<fb::Time> parseTime(const QString& text)
{
    // "14:05:09,25" splits into the clock "14:05:09" and "25", padded on the right to 2500 units.
    // With five or more fraction digits the pattern does not match, and the whole text then fails
    // as a clock.
    static const QRegularExpression fractionPart(QStringLiteral("^(.*:\\d\\d)[,.](\\d{1,4})$"));
    const QRegularExpressionMatch m = fractionPart.match(text);
    const QString clock = m.hasMatch() ? m.captured(1) : text;
    const int fraction = m.hasMatch() ? m.captured(2).leftJustified(4, QLatin1Char('0')).toInt() : 0;
    for (const char* pattern : {"hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"}) {
        const QTime time = QTime::fromString(clock, QLatin1String(pattern));
        // The patterns hold no milliseconds, so the division loses nothing; the fraction is added
        // in the server's own units, which are finer than the milliseconds of a QTime.
        if (time.isValid())
            return fb::Time::fromUnits(time.msecsSinceStartOfDay() / 1000 * fb::Time::unitsPerSecond + fraction);
    }
    return std::nullopt;
}

std::optional<fb::Timestamp> parseDateTime(const QString& text)
{
    // The first blank separates date from time, so the text must come trimmed, as both callers do:
    // a leading blank would leave an empty date part. Further blanks before the time are trimmed
    // below.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const std::optional<QDate> date = sys::formats().parseDate(blank < 0 ? text : text.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return fb::Timestamp(*date, QTime(0, 0));
    const std::optional<fb::Time> time = parseTime(text.mid(blank + 1).trimmed());
    if (!time)
        return std::nullopt;
    return fb::Timestamp(*date, *time);
}

std::optional<bool> parseBoolean(const QString& text)
{
    // Upper case makes the comparison ignore case, so the "Verdadeiro" and "Falso" that textOf
    // writes can be read back. A word in neither list gives nothing, which parsed reports as
    // invalid text.
    const QString word = text.toUpper();
    for (const char* yes : {"S", "SIM", "V", "VERDADEIRO", "TRUE", "1"})
        if (word == QString::fromUtf8(yes))
            return true;
    for (const char* no : {"N", "NÃO", "NAO", "F", "FALSO", "FALSE", "0"})
        if (word == QString::fromUtf8(no))
            return false;
    return std::nullopt;
}


// Years of a date mask such as "00/00/00": the digits after its last separator.
int maskYearDigits(const QString& mask)
{
    // In "00/00/00" the last slash is at index 5 of 8 characters, leaving 8 - 5 - 1 = 2. A mask
    // without a slash, or no mask, counts as four digits, so EditTextAt keeps the usual date
    // format.
    const qsizetype slash = mask.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? 4 : int(mask.size() - slash - 1);
}

} // namespace

FieldType Field::TypeOf(const fb::Column& column)
{
    switch (column.type) {
    case SQL_TEXT:
    case SQL_VARYING: return FieldType::String;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The server keeps exact decimals as integers with a negative scale, so the scale is
        // tested before the integer size: -2 gives BCD, -5 gives FMTBcd, and 0 gives the plain
        // integer type.
        if (column.scale < -4)
            return FieldType::FMTBcd;
        if (column.scale < 0)
            return FieldType::BCD;
        return column.type == SQL_SHORT ? FieldType::Smallint
             : column.type == SQL_LONG  ? FieldType::Integer
                                        : FieldType::Largeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return column.subType == isc_blob_text ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Unknown;
    }
}

Field::Field(ClientDataSet* dataSet, int index, const fb::Column& column)
    : dataSet_(dataSet), index_(index), name_(column.name), type_(TypeOf(column)),
      required_(!column.nullable), width_(int(column.length))
{
    // The column length is in bytes, the field size in characters: 40 bytes in a character set of
    // 4 bytes per character hold 10.
    if (type_ == FieldType::String)
        size_ = int(column.length) / fb::bytesPerCharacter(column.charSet);
    // A scale of -2 gives 2 digits. The display width is computed last because it depends on the
    // size for text fields.
    if (isDecimalType(type_))
        size_ = digits_ = -column.scale;
    displayWidth_ = displayWidthOf(type_, size_);
}

// Boolean does not count as numeric, although AsIntegerAt reads it as 1 or 0.
bool Field::IsNumeric() const { return isIntegerType(type_) || isDecimalType(type_) || type_ == FieldType::Float; }

int Field::currentRow() const { return dataSet_->currentRow(); }

// Always throws, as does incompatible below, which lets converted, parsed and the readers end in
// one of them without a return value.
[[noreturn]] void Field::invalidText(const QString& text) const
{
    throw sys::Exception(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(text, name_));
}

[[noreturn]] void Field::incompatible() const
{
    throw sys::Exception(QStringLiteral("Valor de tipo incompatível com o campo %1").arg(name_));
}

// Brings a value to the one kind this field's type stores, or throws. A null stays null for each
// type; a text is handed to parsed, so from there on only non-text values remain.
fb::Value Field::converted(const fb::Value& value) const
{
    if (fb::isNull(value))
        return {};
    if (const QString* text = std::get_if<QString>(&value))
        return parsed(*text);
    const auto* integer = std::get_if<std::int64_t>(&value);
    const auto* decimal = std::get_if<fb::Decimal>(&value);
    const auto* real = std::get_if<double>(&value);
    if (isIntegerType(type_)) {
        std::int64_t result = 0;
        // A decimal or real is rounded to a whole number, 2,5 becoming 3. Any other kind reaches
        // the final true and is refused, as is a value that overflows.
        if (integer)
            result = *integer;
        else if (decimal ? !rescale(*decimal, 0, result) : real ? !roundToUnits(*real, 0, result) : true)
            incompatible();
        if (!fitsWidth(result, width_))
            incompatible();
        return result;
    }
    if (isDecimalType(type_)) {
        std::int64_t units = 0;
        // Each accepted kind is brought to the column's digits: with 2 digits the integer 5
        // becomes 500 units, and the decimal 1,255 becomes 126.
        const bool ok = integer ? rescale(fb::Decimal{*integer, 0}, digits_, units)
                      : decimal ? rescale(*decimal, digits_, units)
                      : real    ? roundToUnits(*real, digits_, units)
                                : false;
        // The width limits the scaled units, not the amount: a 2-byte column with 2 digits takes
        // 327,67 (32767 units) but refuses 328 (32800 units).
        if (!ok || !fitsWidth(units, width_))
            incompatible();
        return fb::Decimal{units, digits_};
    }
    switch (type_) {
    case FieldType::Float:
        if (integer)
            return double(*integer);
        if (decimal)
            return double(decimal->units) / double(powerOfTen(decimal->digits));
        if (real)
            return *real;
        break;
    case FieldType::Date:
        if (const auto* date = std::get_if<QDate>(&value))
            return *date;
        // The time of day is dropped here; in the opposite direction a date stored in a DateTime
        // field gets midnight.
        if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
            return dateTime->date;
        break;
    case FieldType::DateTime:
        if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
            return *dateTime;
        if (const auto* date = std::get_if<QDate>(&value))
            return fb::Timestamp(*date, QTime(0, 0));
        break;
    case FieldType::Time:
        if (const auto* time = std::get_if<fb::Time>(&value))
            return *time;
        if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
            return dateTime->time;
        break;
    case FieldType::Boolean:
        if (const auto* boolean = std::get_if<bool>(&value))
            return *boolean;
        if (integer)
            return *integer != 0;
        break;
    default:
        if (isBinaryType(type_)) {
            // Only bytes are taken as they are. A text meant for a binary field never gets here,
            // since parsed has already turned it into bytes.
            if (std::holds_alternative<fb::Binary>(value))
                return value;
            break;
        }
        // Text columns take any value as its text.
        return textOf(value, false);
    }
    incompatible();
}

fb::Value Field::parsed(const QString& text) const
{
    // Empty text means null for each type, text columns included. Text made of blanks only is
    // different: a text column stores it, while an integer column refuses it because nothing is
    // left after trimming.
    if (text.isEmpty())
        return {};
    const QString trimmed = text.trimmed();
    if (isIntegerType(type_)) {
        bool ok = false;
        // The whole text must be a plain integer: "12a" and "1.234" are refused rather than read
        // in part.
        const qlonglong result = trimmed.toLongLong(&ok);
        if (!ok || !fitsWidth(result, width_))
            invalidText(text);
        return std::int64_t(result);
    }
    if (isDecimalType(type_)) {
        const std::optional<std::int64_t> units = sys::formats().parseDecimal(trimmed, digits_);
        if (!units || !fitsWidth(*units, width_))
            invalidText(text);
        return fb::Decimal{*units, digits_};
    }
    switch (type_) {
    case FieldType::Float:
        if (const auto value = sys::formats().parseReal(trimmed))
            return *value;
        break;
    case FieldType::Date:
        if (const auto date = sys::formats().parseDate(trimmed))
            return *date;
        break;
    case FieldType::DateTime:
        if (const auto value = parseDateTime(trimmed))
            return *value;
        break;
    case FieldType::Time:
        if (const auto time = parseTime(trimmed))
            return *time;
        break;
    case FieldType::Boolean:
        if (const auto boolean = parseBoolean(trimmed))
            return *boolean;
        break;
    default:
        // Text and binary fields use the text as given, not the trimmed copy, so blanks at either
        // end are kept. The Latin-1 bytes match the way textOf turns bytes back into text.
        if (isBinaryType(type_))
            return fb::Binary{text.toLatin1()};
        return text;
    }
    invalidText(text);
}

// Goes by the kind of the value, not by the field's type, so converted can use it to store a
// number or date in a text column. The allDecimals flag matters only for fb::Decimal; a null gives
// an empty text.
QString Field::textOf(const fb::Value& value, bool allDecimals) const
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return decimalText(*integer, 0, allDecimals);
    if (const auto* decimal = std::get_if<fb::Decimal>(&value))
        return decimalText(decimal->units, decimal->digits, allDecimals);
    if (const auto* real = std::get_if<double>(&value))
        return sys::formats().decimal(*real);
    if (const auto* date = std::get_if<QDate>(&value))
        return sys::formats().shortDate(*date);
    if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
        return timestampText(*dateTime);
    if (const auto* time = std::get_if<fb::Time>(&value))
        return timeText(*time);
    if (const auto* boolean = std::get_if<bool>(&value))
        return *boolean ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    if (const auto* binary = std::get_if<fb::Binary>(&value))
        return QString::fromLatin1(binary->bytes);
    return {};
}

// Reading ------------------------------------------------------------------

bool Field::IsNullAt(int row) const { return dataSet_->cellIsNull(row, index_); }
fb::Value Field::ValueAt(int row) const { return dataSet_->cellValue(row, index_); }
QString Field::AsStringAt(int row) const { return textOf(ValueAt(row), false); }

// Null reads as 0, decimals and reals are rounded, and a text must be a whole integer. A number
// too large after rounding falls through the tests to incompatible, as dates and times do.
std::int64_t Field::AsIntegerAt(int row) const
{
    const fb::Value value = ValueAt(row);
    if (fb::isNull(value))
        return 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer;
    std::int64_t result = 0;
    if (const auto* decimal = std::get_if<fb::Decimal>(&value); decimal && rescale(*decimal, 0, result))
        return result;
    if (const auto* real = std::get_if<double>(&value); real && roundToUnits(*real, 0, result))
        return result;
    if (const auto* boolean = std::get_if<bool>(&value))
        return *boolean ? 1 : 0;
    if (const auto* text = std::get_if<QString>(&value)) {
        bool ok = false;
        result = text->trimmed().toLongLong(&ok);
        if (ok)
            return result;
        invalidText(*text);
    }
    incompatible();
}

std::int64_t Field::AsUnitsAt(int row, int digits) const
{
    std::int64_t units = 0;
    // Runs the bulk version over a span of one, so both follow the same rules for the edited
    // record and for rounding.
    AsUnitsAt(row, std::span(&units, 1), digits);
    return units;
}

void Field::AsUnitsAt(int first, std::span<std::int64_t> units, int digits) const
{
    // On success the span already holds the cached units, at the digits returned, and nulls as 0.
    // Otherwise the values are built one by one, where ValueAt also supplies the new value of a
    // record being edited.
    const std::optional<int> cached = dataSet_->cellsExact(first, index_, units);
    if (!cached) {
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = unitsOf(ValueAt(first + int(i)), digits);
        return;
    }
    // The record being edited holds its new value outside the cache.
    const int edited = DataSet().Editing() ? currentRow() - first : -1;
    // Equal digits need no work. Otherwise each cell is rescaled in place: 1250 units of 2 digits
    // asked for with 0 digits become 13. The edited row is skipped, so that its old cached value
    // cannot raise an error for a number about to be replaced.
    if (*cached != digits)
        for (std::size_t i = 0; i < units.size(); ++i)
            if (int(i) != edited && !rescale(fb::Decimal{units[i], *cached}, digits, units[i]))
                incompatible();
    // The edited record may lie outside the rows asked for: with first 10 and current row 7 the
    // index is -3, and past the span it is too large. Both are left alone.
    if (edited >= 0 && std::size_t(edited) < units.size())
        units[std::size_t(edited)] = unitsOf(ValueAt(first + edited), digits);
}

std::int64_t Field::unitsOf(const fb::Value& value, int digits) const
{
    if (const auto* text = std::get_if<QString>(&value)) {
        // A text is read as a number, so an empty text is no amount.
        const std::optional<std::int64_t> units = sys::formats().parseDecimal(text->trimmed(), digits);
        if (!units)
            invalidText(*text);
        return *units;
    }
    // Must come before the null test: a null in a text column is refused like an empty text,
    // whereas a null in a numeric column counts as 0.
    if (type_ == FieldType::String || type_ == FieldType::Memo)
        invalidText(QString());
    if (fb::isNull(value))
        return 0;
    // A conversion that overflows does not return, so it ends in incompatible together with the
    // kinds that are no amount, such as dates and booleans.
    std::int64_t units = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value); integer && rescale(fb::Decimal{*integer, 0}, digits, units))
        return units;
    if (const auto* decimal = std::get_if<fb::Decimal>(&value); decimal && rescale(*decimal, digits, units))
        return units;
    if (const auto* real = std::get_if<double>(&value); real && roundToUnits(*real, digits, units))
        return units;
    incompatible();
}

double Field::AsFloatAt(int row) const
{
    const fb::Value value = ValueAt(row);
    if (fb::isNull(value))
        return 0;
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return double(*integer);
    // 1250 units of 2 digits give 12.5. Fractions such as 0,1 have no exact double, so sums of
    // money are better read through AsUnitsAt.
    if (const auto* decimal = std::get_if<fb::Decimal>(&value))
        return double(decimal->units) / double(powerOfTen(decimal->digits));
    if (const auto* text = std::get_if<QString>(&value)) {
        if (const auto parsedValue = sys::formats().parseReal(text->trimmed()))
            return *parsedValue;
        invalidText(*text);
    }
    incompatible();
}

QDate Field::AsDateAt(int row) const
{
    const fb::Value value = ValueAt(row);
    // Null gives an invalid QDate, so callers have to test isValid or IsNullAt before using the
    // result.
    if (fb::isNull(value))
        return {};
    if (const auto* date = std::get_if<QDate>(&value))
        return *date;
    if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
        return dateTime->date;
    if (const auto* text = std::get_if<QString>(&value)) {
        if (const auto date = sys::formats().parseDate(text->trimmed()))
            return *date;
        invalidText(*text);
    }
    incompatible();
}

QDateTime Field::AsDateTimeAt(int row) const
{
    const fb::Value value = ValueAt(row);
    if (fb::isNull(value))
        return {};
    if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
        return dateTime->toQDateTime();
    // A plain date becomes midnight of that day, the same rule converted follows when storing.
    if (const auto* date = std::get_if<QDate>(&value))
        return QDateTime(*date, QTime(0, 0));
    if (const auto* text = std::get_if<QString>(&value)) {
        if (const auto dateTime = parseDateTime(text->trimmed()))
            return dateTime->toQDateTime();
        invalidText(*text);
    }
    incompatible();
}

QString Field::DisplayTextAt(int row) const
{
    const fb::Value value = ValueAt(row);
    if (fb::isNull(value))
        return {};
    if (isBinaryType(type_))
        return QStringLiteral("(BLOB)");
    // Decimals and reals are rounded to 2 places for display only; the stored value keeps its
    // digits. Integers show no decimals. A value of another kind, or one that overflows, falls
    // through to its ordinary text.
    if (currency_) {
        std::int64_t units = 0;
        if (const auto* decimal = std::get_if<fb::Decimal>(&value); decimal && rescale(*decimal, 2, units))
            return sys::formats().money(units, 2);
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            return sys::formats().money(*integer, 0);
        if (const auto* real = std::get_if<double>(&value); real && roundToUnits(*real, 2, units))
            return sys::formats().money(units, 2);
    }
    return textOf(value, false);
}

QString Field::EditTextAt(int row) const
{
    const fb::Value value = ValueAt(row);
    if (fb::isNull(value))
        return {};
    // With a two-digit year in the mask the text must have as many characters as the mask:
    // 31/12/2024 is given as "31/12/24". A timestamp yields its date only.
    if (maskYearDigits(editMask_) == 2) {
        if (const auto* date = std::get_if<QDate>(&value))
            return date->toString(QStringLiteral("dd/MM/yy"));
        if (const auto* dateTime = std::get_if<fb::Timestamp>(&value))
            return dateTime->date.toString(QStringLiteral("dd/MM/yy"));
    }
    // All decimals are kept for editing: an amount that displays as "1234,5" in a column of 2
    // digits is edited as "1234,50".
    return textOf(value, true);
}

std::optional<std::string_view> Field::Latin1At(int row) const { return dataSet_->cellLatin1(row, index_); }

bool Field::AppendStringAt(int row, QByteArray& latin1) const { return appendText(row, false, latin1); }
bool Field::AppendEditTextAt(int row, QByteArray& latin1) const { return appendText(row, true, latin1); }

// Cached texts and numbers straight from the cache; any other value, and the record
// being edited, through its text.
bool Field::appendText(int row, bool edit, QByteArray& latin1) const
{
    // A null appends nothing and still counts as success. The result is false only when a text
    // holds a character beyond Latin-1, and then the buffer is unchanged.
    if (IsNullAt(row))
        return true;
    if (const std::optional<std::string_view> bytes = Latin1At(row)) {
        latin1.append(bytes->data(), qsizetype(bytes->size()));
        return true;
    }
    std::int64_t units = 0;
    const bool edited = dataSet_->Editing() && row == currentRow();
    // cellsExact reads the old cached number even for the record being edited, so that row is kept
    // away from it and goes through its text below. Latin1At needs no such test, as it gives
    // nothing for that record.
    if (const std::optional<int> digits = edited ? std::nullopt : dataSet_->cellsExact(row, index_, {&units, 1})) {
        appendDecimalText(latin1, units, *digits, edit);
        return true;
    }
    return appendLatin1(latin1, edit ? EditTextAt(row) : AsStringAt(row));
}

// These forms without a row pass on the data set's current row, which is -1 when there is no
// record.
bool Field::IsNull() const { return IsNullAt(currentRow()); }
fb::Value Field::Value() const { return ValueAt(currentRow()); }
QString Field::AsString() const { return AsStringAt(currentRow()); }
std::int64_t Field::AsInteger() const { return AsIntegerAt(currentRow()); }
// Uses the field's own digits: 12,50 in a column with 2 decimals returns 1250.
std::int64_t Field::AsUnits() const { return AsUnitsAt(currentRow(), digits_); }
std::int64_t Field::AsUnits(int digits) const { return AsUnitsAt(currentRow(), digits); }
double Field::AsFloat() const { return AsFloatAt(currentRow()); }
QDate Field::AsDate() const { return AsDateAt(currentRow()); }
QDateTime Field::AsDateTime() const { return AsDateTimeAt(currentRow()); }
QString Field::DisplayText() const { return DisplayTextAt(currentRow()); }
QString Field::EditText() const { return EditTextAt(currentRow()); }

// Writing ------------------------------------------------------------------

void Field::SetValue(const fb::Value& value) { dataSet_->setCellValue(index_, converted(value)); }
// Like the setters below, it relies on SetValue, where converted runs before the data set is
// touched: a refused value throws and leaves the record as it was.
void Field::SetAsString(const QString& text) { SetValue(text); }
void Field::SetAsInteger(std::int64_t value) { SetValue(value); }
void Field::SetAsUnits(std::int64_t units, int digits) { SetValue(fb::Decimal{units, digits}); }
void Field::SetAsFloat(double value) { SetValue(value); }
void Field::SetAsDate(const QDate& date) { SetValue(date); }
void Field::SetAsDateTime(const QDateTime& value) { SetValue(fb::Timestamp(value)); }
// The null passes converted for each type. Whether the field is required is not looked at here.
void Field::Clear() { SetValue(fb::Value{}); }

} // namespace dataset
