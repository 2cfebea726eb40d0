#pragma once

#include <QString>
#include <QStringList>

// Pieces of statement text the provider writes. Only names and fixed words go
// into a statement; values are always bound parameters.
namespace dataset::sqltext {

// A table or column name as a statement needs it: plain when it is a plain
// upper-case identifier and no reserved word, otherwise in double quotes.
QString name(const QString& identifier);

// The installed delete statement in a form that keeps its meaning but also
// matches nulls ("C = :OLD_C" becomes "C IS NOT DISTINCT FROM :DS_OLD1") and
// reaches at most one row. Each such comparison's value is a parameter of its
// own, :DS_OLD1, :DS_OLD2, ..., for the old value of the column it compares
// (`comparedColumns`, in that order): parameter names ignore letter case, and
// two columns whose names differ only in case must not share a value.
struct InstalledDelete {
    QString sql;
    QStringList comparedColumns;
};
InstalledDelete deleteMatchingNulls(const QString& deleteSql);
// The parameter :DS_OLDn of an installed delete (n from 1), and whether a name is one.
QString comparedColumnParam(qsizetype index);
bool isComparedColumnParam(const QString& param);

// `sql` as a derived table, for a select over its rows.
QString derivedTable(const QString& sql);

} // namespace dataset::sqltext
