#pragma once

// What the tests of the data-aware widgets share: one table in a fresh database,
// opened into testsupport's cached table behind a data source, wired as the program
// wires it.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <QTest>
#include <memory>

namespace dbctest {

struct OpenTable {
    testsupport::TestDatabase database;  // throws, with the reason, when the server is missing
    testsupport::CachedTable cached;
    dataset::ClientDataSet& data = cached.data;
    dataset::DataSource source{&data};

    // Runs `statements` (the table's definition and rows), then opens "select * from T".
    explicit OpenTable(const QStringList& statements) : cached(withStatements(database, statements))
    {
        cached.open(QStringLiteral("select * from T"));
        // As the program's data module: every stored or deleted record goes to the server at once.
        cached.sendEachChange();
    }

private:
    // The table exists before the cached table connects, as when the program opens it.
    static const testsupport::TestDatabase& withStatements(const testsupport::TestDatabase& db,
                                                           const QStringList& statements)
    {
        for (const QString& sql : statements)
            db.exec(sql);
        return db;
    }
};

} // namespace dbctest

// Opens the table into `var`; a missing server fails the test with the reason.
#define DBC_OPEN_TABLE(var, ...)                                                                    \
    std::unique_ptr<dbctest::OpenTable> var;                                                        \
    QVERIFY_THROWS_NO_EXCEPTION(var = std::make_unique<dbctest::OpenTable>(QStringList __VA_ARGS__))
