#pragma once

// What the data set tests share: the data module's components over one test
// database, and reading the database back on a connection of its own.

#include "ClientDataSet.h"
#include "Database.h"
#include "Provider.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"
#include "UpdateSql.h"

#include <QStringList>
#include <cmath>
#include <QTest>

namespace dstest {

// The program's wiring: a connection, its one transaction, the table query,
// the delete-statement holder, the provider and the cached data set.
struct Wiring {
    fb::Database base;
    fb::Transaction transaction{&base};
    fb::Query table{&base, &transaction};
    dataset::UpdateSql ibu;
    dataset::Provider provider;
    dataset::ClientDataSet data;

    explicit Wiring(const testsupport::TestDatabase& db)
    {
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait")});
        base.setDefaultTransaction(&transaction);
        base.setDatabaseName(db.connectionString());
        base.setParams(testsupport::serverLogin().params());
        base.open();
        provider.SetDataSet(&table);
        provider.SetUpdateObject(&ibu);
        data.SetProvider(&provider);
    }

    void open(const QString& sql)
    {
        data.Close();
        table.setSql(sql);
        data.Open();
    }

    // What the data module does after each post and delete: send, tolerating
    // no error, then commit what is still open.
    void sendEachChange()
    {
        const auto send = [this](dataset::ClientDataSet& ds) {
            ds.ApplyUpdates(0);
            if (transaction.inTransaction())
                transaction.commit();
        };
        data.SetAfterPost(send);
        data.SetAfterDelete(send);
    }
};

// A database value as the tests write it: "<null>", 12, 1234.50, 2010-03-05, text.
inline QString text(const fb::Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("<null>");
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, fb::Decimal>)
                return QString::number(double(v.units) / std::pow(10.0, v.digits), 'f', v.digits);
            else if constexpr (std::is_same_v<T, fb::Binary>)
                return QString::fromLatin1(v.bytes.toHex());
            else if constexpr (std::is_same_v<T, QDate> || std::is_same_v<T, QTime> || std::is_same_v<T, QDateTime>)
                return v.toString(Qt::ISODate);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else
                return QString::number(v);
        },
        value);
}

// The rows of a select, read on a connection of their own (so only committed
// data is seen): each row's values as text joined by "|", null as "<null>".
inline QStringList rows(const testsupport::TestDatabase& db, const QString& sql)
{
    fb::Database database;
    fb::Transaction transaction(&database);
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(db.connectionString());
    database.setParams(testsupport::serverLogin().params());
    database.open();
    fb::Query query(&database, &transaction);
    query.setSql(sql);
    query.open();
    QStringList result;
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < int(query.columns().size()); ++c)
            values << text(query.value(c));
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// One column of the data set, every record in the current order, as AsString gives it.
inline QStringList column(const dataset::ClientDataSet& data, const QString& name)
{
    const dataset::Field& field = data.FieldByName(name);
    QStringList values;
    for (int row = 0; row < data.RecordCount(); ++row)
        values << (field.IsNullAt(row) ? QStringLiteral("<null>") : field.AsStringAt(row));
    return values;
}

} // namespace dstest
