#pragma once

#include <QString>

// Pieces of statement text the provider writes. Only names and fixed words go
// into a statement; values are always bound parameters.
namespace dataset::sqltext {

// A table or column name as a statement needs it: plain when it is a plain
// upper-case identifier and no reserved word, otherwise in double quotes.
QString name(const QString& identifier);

// The installed delete statement in a form that keeps its meaning but also
// matches nulls ("C = :OLD_C" becomes "C IS NOT DISTINCT FROM :OLD_C") and
// reaches at most one row.
QString deleteMatchingNulls(const QString& deleteSql);

// `sql` as a derived table, for a select over its rows.
QString derivedTable(const QString& sql);

} // namespace dataset::sqltext
