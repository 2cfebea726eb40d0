/*
 * Opens a test connection with fixed transaction parameters, runs single statements on it and
 * turns database values into text for comparisons. scalar() and exec() share one transaction, so
 * scalar() sees what exec() changed before any commit. valueText() picks the format by the type
 * held in the variant, with helpers for decimals and times. The toString() overload builds on it
 * for failure messages.
 */
#include "testsupport/Connection.h"

#include "fb/Error.h"
#include "fb/Query.h"

#include <QByteArray>

namespace testsupport {

namespace {

// Exact: the units are split at the scale, never passed through a double.
QString decimalText(const fb::Decimal& decimal)
{
    const bool negative = decimal.units < 0;
    // Negating in unsigned arithmetic keeps the lowest 64-bit value valid; negating it as a signed
    // number would overflow.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(decimal.units) : std::uint64_t(decimal.units);
    std::uint64_t divisor = 1;
    // The divisor fits 64 bits up to 19 digits.
    for (int i = 0; i < decimal.digits; ++i)
        divisor *= 10;
    QString text = QString::number(magnitude / divisor);
    // The padding keeps zeros after the point: -5 units with 2 digits split into 0 and 5, giving
    // "-0.05" and not "-0.5".
    if (decimal.digits > 0)
        text += u'.' + QString::number(magnitude % divisor).rightJustified(decimal.digits, u'0');
    return negative ? u'-' + text : text;
}

// 14:05:09.250, or 14:05:09.2503 when the server's last digit is set.
QString timeText(const fb::Time& time)
{
    QString text = time.toQTime().toString(Qt::ISODateWithMs);
    if (time.subMillisecond())
        text += QString::number(time.subMillisecond());
    return text;
}

} // namespace

Connection::Connection(const TestDatabase& db)
{
    // The parameters, default transaction, name and login are all set before open(), which
    // connects with them.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                           QStringLiteral("nowait")});
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(db.connectionString());
    database.setParams(serverLogin().params());
    try {
        database.open();
    } catch (const fb::Error& e) {
        throw serverRefusal(QStringLiteral("no connection to the test database"), e.message());
    }
}

fb::Value Connection::scalar(const QString& sql)
{
    fb::Query query(&database, &transaction);
    query.setSql(sql);
    query.open();
    // A select without rows gives a default-constructed value, not an error.
    return query.next() ? query.value(0) : fb::Value{};
}

void Connection::exec(const QString& sql)
{
    fb::Query query(&database, &transaction);
    query.setSql(sql);
    query.execSql();
}

QString valueText(const fb::Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // The tests are made at compile time, so each branch need only compile for its own
            // type. bool has to be caught before the last branch, where QString::number would
            // print it as 1 or 0.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("<null>");
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, fb::Decimal>)
                return decimalText(v);
            else if constexpr (std::is_same_v<T, fb::Binary>)
                return QString::fromLatin1(v.bytes.toHex());
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<T, fb::Time>)
                return timeText(v);
            else if constexpr (std::is_same_v<T, fb::Timestamp>)
                return v.date.toString(Qt::ISODate) + u'T' + timeText(v.time);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else
                return QString::number(v);
        },
        value);
}

} // namespace testsupport

namespace fb {

char* toString(const Value& value)
{
    QString shown;
    if (const auto* text = std::get_if<QString>(&value))
        shown = u'"' + *text + u'"';
    else if (const auto* binary = std::get_if<Binary>(&value))
        shown = QStringLiteral("Binary(%1 bytes)").arg(binary->bytes.size());
    else
        shown = testsupport::valueText(value);
    // Qt Test frees the returned text with delete[], so it must be a qstrdup copy and not a
    // pointer into a temporary.
    return qstrdup(shown.toUtf8().constData());
}

} // namespace fb
