#pragma once

#include "fb/Database.h"
#include "fb/Transaction.h"
#include "fb/Value.h"
#include "testsupport/TestDatabase.h"

#include <QString>

namespace testsupport {

// One connection to a test database with the program's transaction parameters
// (read_committed, rec_version, nowait). Without a reachable server the
// constructor throws sys::Exception with the reason, as TestDatabase does.
struct Connection {
    fb::Database database;
    fb::Transaction transaction{&database};

    explicit Connection(const TestDatabase& db);

    // The first column of the first row of a select, read on this connection.
    fb::Value scalar(const QString& sql);
    // Runs one statement; the transaction stays open.
    void exec(const QString& sql);
};

// A database value as the tests write it: <null>, 12, 1234.50, 2010-03-05,
// 14:05:09.250, 2010-03-05T14:05:09.000, true, the hex of a binary blob, the text itself.
// Decimals keep their scale and use "." whatever the program's regional formats.
QString valueText(const fb::Value& value);

} // namespace testsupport

namespace fb {

// How QCOMPARE shows a value (found by argument-dependent lookup): as valueText, but text
// quoted, so that "12" and 12 differ, and a binary blob by its size only.
char* toString(const Value& value);

} // namespace fb
