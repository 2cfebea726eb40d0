#pragma once

// What the tests of the data-aware widgets share: one table in a fresh database,
// opened into a cached data set behind a data source, wired as the program wires it.

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Database.h"
#include "Provider.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QStringList>
#include <QTest>
#include <memory>

namespace dbctest {

struct OpenTable {
    testsupport::TestDatabase database;  // throws, with the reason, when the server is missing
    fb::Database base;
    fb::Transaction transaction{&base};
    fb::Query table{&base, &transaction};
    dataset::Provider provider;
    dataset::ClientDataSet data;
    dataset::DataSource source{&data};

    // Runs `statements` (the table's definition and rows), then opens "select * from T".
    explicit OpenTable(const QStringList& statements)
    {
        for (const QString& sql : statements)
            database.exec(sql);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait")});
        base.setDefaultTransaction(&transaction);
        base.setDatabaseName(database.connectionString());
        base.setParams(testsupport::serverLogin().params());
        base.open();
        provider.SetDataSet(&table);
        data.SetProvider(&provider);
        table.setSql(QStringLiteral("select * from T"));
        data.Open();
        // As the program's data module: every stored or deleted record goes to the server at once.
        const auto send = [this](dataset::ClientDataSet& ds) {
            ds.ApplyUpdates(0);
            if (transaction.inTransaction())
                transaction.commit();
        };
        data.SetAfterPost(send);
        data.SetAfterDelete(send);
    }
};

} // namespace dbctest

// Opens the table into `var`; a missing server fails the test with the reason.
#define DBC_OPEN_TABLE(var, ...)                                                                    \
    std::unique_ptr<dbctest::OpenTable> var;                                                        \
    QVERIFY_THROWS_NO_EXCEPTION(var = std::make_unique<dbctest::OpenTable>(QStringList __VA_ARGS__))
