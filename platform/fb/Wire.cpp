/*
 * Turns program values into the type, length, scale and bytes of a server message, and dates and
 * times back out of one. The value's own type picks the SQL type sent; the parameter from
 * described() only decides between blob and plain field, and is returned whole for NULL. That
 * works because described() sets the null flag, so its result must be what wireOf() is given.
 */
#include "fb/Wire.h"

#include <algorithm>
#include <variant>

namespace fb::wire {

namespace {

// ISC_DATE counts days from 17 November 1858, Julian day 2400001.
constexpr qint64 iscDateEpoch = 2400001;
// ISC_TIME counts tenths of milliseconds, as fb::Time does.
static_assert(ISC_TIME_SECONDS_PRECISION == Time::unitsPerSecond);
constexpr int iscTimeUnitsPerMsec = ISC_TIME_SECONDS_PRECISION / 1000;

template <typename T>
QByteArray bytesOf(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename T>
Wire fixed(unsigned type, int scale, const T& value)
{
    // Scale is the server's power of ten, hence negative for decimals: 1234.56, held as units
    // 123456 with digits 2, goes out as SQL_INT64 with scale -2.
    return {type, 0, unsigned(sizeof(T)), scale, 0, false, bytesOf(value)};
}

Wire varying(QByteArray bytes, unsigned charSet)
{
    // A zero length would leave the field unfinished in the metadata builder.
    const unsigned length = unsigned(std::max<qsizetype>(bytes.size(), 1));
    // For an empty string length says 1 while bytes stays empty, so the real size must be taken
    // from bytes.
    return {SQL_VARYING, 0, length, 0, charSet, false, std::move(bytes)};
}

Wire blob(const Wire& param, QByteArray content)
{
    // length is the size of the blob id the message carries, not of the content, which travels
    // separately in bytes.
    return {SQL_BLOB, param.subType, unsigned(sizeof(ISC_QUAD)), 0, param.charSet, false, std::move(content)};
}

}  // namespace

ISC_DATE encodeDate(const QDate& date)
{
    // 18 November 1858 gives 1, and earlier dates go negative. An invalid QDate has no usable day
    // number, so wireOf() tests isValid() first.
    return ISC_DATE(date.toJulianDay() - iscDateEpoch);
}

ISC_TIME encodeTime(const Time& time)
{
    return ISC_TIME(time.units());
}

QDate decodeDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + iscDateEpoch);
}

QTime decodeTime(ISC_TIME time)
{
    // Drops the last decimal: 123456 units become 12345 ms, and the remaining 6 are lost.
    return QTime::fromMSecsSinceStartOfDay(int(time / iscTimeUnitsPerMsec));
}

Wire described(Firebird::IMessageMetadata* metadata, detail::Status& status, unsigned i)
{
    return {metadata->getType(&status, i),
            metadata->getSubType(&status, i),
            metadata->getLength(&status, i),
            metadata->getScale(&status, i),
            metadata->getCharSet(&status, i),
            true,
            {}};
}

Wire wireOf(const Value& value, const Wire& param, WireCharSet set)
{
    const bool intoBlob = param.type == SQL_BLOB;
    return std::visit(
        Overloaded{
            [&](std::monostate) { return param; },
            [&](const QString& v) {
                return intoBlob ? blob(param, encodeText(v, set)) : varying(encodeText(v, set), charSetId(set));
            },
            [](std::int64_t v) { return fixed(SQL_INT64, 0, ISC_INT64(v)); },
            [](const Decimal& v) { return fixed(SQL_INT64, -v.digits, ISC_INT64(v.units)); },
            [](double v) { return fixed(SQL_DOUBLE, 0, v); },
            [&](const QDate& v) { return v.isValid() ? fixed(SQL_TYPE_DATE, 0, encodeDate(v)) : param; },
            [&](const Time& v) { return v.isValid() ? fixed(SQL_TYPE_TIME, 0, encodeTime(v)) : param; },
            [&](const Timestamp& v) {
                return v.isValid() ? fixed(SQL_TIMESTAMP, 0, ISC_TIMESTAMP{encodeDate(v.date), encodeTime(v.time)})
                                   : param;
            },
            [&](const Binary& v) { return intoBlob ? blob(param, v.bytes) : varying(v.bytes, detail::charSetOctets); },
            [](bool v) { return fixed(SQL_BOOLEAN, 0, FB_BOOLEAN(v ? FB_TRUE : FB_FALSE)); },
        },
        value);
}

bool isText(const Field& f)
{
    return f.type == SQL_TEXT || f.type == SQL_VARYING;
}

bool isInteger(const Field& f)
{
    // Scale is not looked at, so a decimal column stored as a scaled integer passes too.
    return f.type == SQL_SHORT || f.type == SQL_LONG || f.type == SQL_INT64;
}

}  // namespace fb::wire
