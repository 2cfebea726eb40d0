#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/Provider.h"
#include "dataset/UpdateSql.h"
#include "fb/Query.h"
#include "testsupport/Connection.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The data module's wiring over a connection of its own: the table query on the
// connection's one transaction, the update-statement holder, the provider and the
// cached data set.
struct CachedTable : Connection {
    fb::Query table{&database, &transaction};
    dataset::UpdateSql ibu;
    dataset::Provider provider;
    dataset::ClientDataSet data;

    explicit CachedTable(const TestDatabase& db);

    // Reads `sql` into the data set afresh.
    void open(const QString& sql);

    // What the data module does after each post and delete: send the changes, then
    // commit what is still open. A refusal stays pending, its reason in
    // provider.LastError().
    void sendEachChange();
};

// One column of the data set, every record in the current order, as AsString gives it
// (null as "<null>").
QStringList column(const dataset::ClientDataSet& data, const QString& name);

} // namespace testsupport
