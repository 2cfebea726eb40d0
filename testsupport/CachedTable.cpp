/*
 * Joins query, provider and client data set into a chain: rows reach the data set through the
 * provider, and edits go back through ApplyUpdates, all on the connection's one transaction.
 */
#include "testsupport/CachedTable.h"

#include "dataset/Field.h"

namespace testsupport {

CachedTable::CachedTable(const TestDatabase& db) : Connection(db)
{
    provider.SetDataSet(&table);
    provider.SetUpdateObject(&ibu);
    provider.SetTransaction(&transaction);
    data.SetProvider(&provider);
}

void CachedTable::open(const QString& sql)
{
    data.Close();
    table.setSql(sql);
    data.Open();
}

void CachedTable::sendEachChange()
{
    const auto send = [this](dataset::ClientDataSet& dataSet) {
        // Ends a transaction that earlier reads left open, so the update does not become part of
        // it.
        if (transaction.inTransaction())
            transaction.commit();
        dataSet.ApplyUpdates(0);
        if (transaction.inTransaction())
            transaction.commit();
    };
    data.SetAfterPost(send);
    data.SetAfterDelete(send);
}

QStringList column(const dataset::ClientDataSet& data, const QString& name)
{
    const dataset::Field& field = data.FieldByName(name);
    QStringList values;
    for (int row = 0; row < data.RecordCount(); ++row)
        values << (field.IsNullAt(row) ? QStringLiteral("<null>") : field.AsStringAt(row));
    return values;
}

} // namespace testsupport
