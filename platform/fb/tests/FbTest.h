#pragma once

// What the tests of the Firebird layer share: a connection to the case's database
// and the capture of a refusal's text.

#include "Database.h"
#include "Error.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QTest>
#include <functional>

namespace fbtest {

// One connection with the program's transaction parameters.
struct Connection {
    fb::Database database;
    fb::Transaction transaction{&database};

    explicit Connection(const testsupport::TestDatabase& db)
    {
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait")});
        database.setDefaultTransaction(&transaction);
        database.setDatabaseName(db.connectionString());
        database.setParams(testsupport::serverLogin().params());
        database.open();
    }

    // The first column of the first row of a select, read on this connection.
    fb::Value scalar(const QString& sql)
    {
        fb::Query query(&database, &transaction);
        query.setSql(sql);
        query.open();
        return query.next() ? query.value(0) : fb::Value{};
    }

    void exec(const QString& sql)
    {
        fb::Query query(&database, &transaction);
        query.setSql(sql);
        query.execSql();
    }
};

// The message of the fb::Error that `action` throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const fb::Error& e) {
        return e.message();
    }
    return {};
}

inline std::int64_t integer(const fb::Value& value)
{
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : -1;
}

} // namespace fbtest

namespace fb {

// How QCOMPARE shows a value (found by argument-dependent lookup).
inline char* toString(const Value& value)
{
    const QString text = std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("NULL");
            else if constexpr (std::is_same_v<T, QString>)
                return u'"' + v + u'"';
            else if constexpr (std::is_same_v<T, Decimal>)
                return QStringLiteral("Decimal(%1, %2)").arg(v.units).arg(v.digits);
            else if constexpr (std::is_same_v<T, Binary>)
                return QStringLiteral("Binary(%1 bytes)").arg(v.bytes.size());
            else if constexpr (std::is_same_v<T, QDate> || std::is_same_v<T, QTime> || std::is_same_v<T, QDateTime>)
                return v.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else
                return QString::number(v);
        },
        value);
    return qstrdup(text.toUtf8().constData());
}

} // namespace fb
